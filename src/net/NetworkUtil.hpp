#pragma once
// Stateless helpers for the frame words and blocking reads on a connected socket descriptor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct NetworkUtil {
    /// The four bytes of v, most significant first.
    static std::vector<std::uint8_t> toByta(std::int32_t v);
    /// The UTF-8 bytes of a text (texts are held as UTF-8 already).
    static std::vector<std::uint8_t> toByta(std::string_view text);
    /// The first four bytes as a big-endian signed integer; 0 when there are fewer than four.
    static std::int32_t toInt(const std::vector<std::uint8_t>& bytes);
    /// The bytes as a UTF-8 text.
    static std::string toString(const std::vector<std::uint8_t>& bytes);

    /// Fills the whole buffer from the socket, repeating partial reads; false on error or end of stream.
    static bool read(int fd, char* buffer, std::size_t size);
    /// Exactly four bytes decoded big-endian; nothing on error or end of stream.
    static std::optional<std::int32_t> readInt(int fd);
    /// A length word, then exactly that many bytes; nothing on error, end of stream, or a length that
    /// is negative or above maxPayload.
    static std::optional<std::string> readString(int fd, std::int32_t maxPayload);
};

/// Monotonic clock reading in nanoseconds.
struct TimeUtil {
    static std::int64_t GetNanoseconds();
};

} // namespace net

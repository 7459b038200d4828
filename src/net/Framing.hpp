#pragma once
// Byte framing of every message, both directions: a 32-bit big-endian frame type (always 1), a 32-bit
// big-endian payload length N in bytes, then N bytes of UTF-8 text without terminator.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

/// The only frame type that carries a text.
inline constexpr std::int32_t FRAME_TYPE_TEXT = 1;
/// Size of the type and length words in front of every payload.
inline constexpr std::size_t FRAME_HEADER_BYTES = 8;
/// Largest payload a receiver accepts (1 MiB); a longer or negative length is a read error. The
/// largest legitimate messages (settings text, score lists) are a few kilobytes.
inline constexpr std::int32_t MAX_PAYLOAD_BYTES = 1 << 20;

/// Writes v as four bytes, most significant first.
void putInt32BE(char* out, std::int32_t v);
/// Reads four bytes, most significant first, as a signed integer.
std::int32_t getInt32BE(const char* in);

/// Appends one frame carrying `text` (its bytes are taken as UTF-8) to `out`.
void appendFrame(std::string& out, std::string_view text);
/// One frame carrying `text`.
std::string encodeFrame(std::string_view text);

/// Incremental decoder: feed received bytes in any chunking, take complete messages with next().
/// A frame whose type is not 1 yields the empty message and consumes only its type word (the next
/// four bytes are read as the next frame's type), unless the decoder was made strict about types:
/// then it is a framing error like the lengths below. A negative length or one above maxPayload puts
/// the decoder into the failed state for good: the connection must be dropped. Single-threaded; no I/O.
class FrameDecoder {
public:
    enum class Error { None, NegativeLength, OversizedLength, UnknownType };
    enum class Types { Lenient, Strict };

    explicit FrameDecoder(std::int32_t maxPayload = MAX_PAYLOAD_BYTES, Types types = Types::Lenient)
        : maxPayload_(maxPayload), types_(types) {}

    /// Buffers bytes. Ignored once failed.
    void feed(std::string_view bytes);
    void feed(const char* data, std::size_t size) { feed(std::string_view(data, size)); }

    /// The next complete message, or nothing when more bytes are needed or the stream failed.
    std::optional<std::string> next();

    bool failed() const { return error_ != Error::None; }
    Error error() const { return error_; }
    /// Bytes received but not yet part of a returned message.
    std::size_t pendingBytes() const { return buffer_.size() - offset_; }
    /// Changes the largest payload accepted from the next frame on.
    void setMaxPayload(std::int32_t maxPayload) { maxPayload_ = maxPayload; }
    /// Forgets buffered bytes and any error (for a new connection).
    void reset();

private:
    std::string buffer_;
    std::size_t offset_ = 0;
    std::int32_t maxPayload_;
    Types types_;
    Error error_ = Error::None;
};

} // namespace net

/*
 * Converts between integers, texts and byte vectors, and reads length-prefixed texts from a
 * socket. readString gets its length from readInt, and both take their bytes through read, so
 * partial arrivals are handled in one loop. Bytes consumed before a failure are not put back, so
 * the stream cannot be picked up again at a frame boundary.
 */
#include "net/NetworkUtil.hpp"

#include "net/Framing.hpp"

#include <cerrno>
#include <chrono>
#include <sys/socket.h>
#include <sys/types.h>

namespace net {

std::vector<std::uint8_t> NetworkUtil::toByta(std::int32_t v) {
    char b[4];
    putInt32BE(b, v);
    return {static_cast<std::uint8_t>(b[0]), static_cast<std::uint8_t>(b[1]), static_cast<std::uint8_t>(b[2]),
            static_cast<std::uint8_t>(b[3])};
}

std::vector<std::uint8_t> NetworkUtil::toByta(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::int32_t NetworkUtil::toInt(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4) return 0;
    const char b[4] = {static_cast<char>(bytes[0]), static_cast<char>(bytes[1]), static_cast<char>(bytes[2]),
                       static_cast<char>(bytes[3])};
    return getInt32BE(b);
}

std::string NetworkUtil::toString(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

bool NetworkUtil::read(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, buffer + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            // A signal arrived before any byte was taken, so repeating the call loses nothing.
            continue;
        } else {
            // Zero means the peer ended the stream; any other error, a receive time-out included,
            // also stops here.
            return false;
        }
    }
    return true;
}

std::optional<std::int32_t> NetworkUtil::readInt(int fd) {
    char b[4];
    if (!read(fd, b, sizeof b)) return std::nullopt;
    return getInt32BE(b);
}

std::optional<std::string> NetworkUtil::readString(int fd, std::int32_t maxPayload) {
    const auto length = readInt(fd);
    // Checked before the allocation below, so a received word cannot size the string beyond
    // maxPayload. Zero passes and gives an empty text.
    if (!length || *length < 0 || *length > maxPayload) return std::nullopt;
    std::string text(static_cast<std::size_t>(*length), '\0');
    if (!text.empty() && !read(fd, text.data(), text.size())) return std::nullopt;
    return text;
}

std::int64_t TimeUtil::GetNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace net

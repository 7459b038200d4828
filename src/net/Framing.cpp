/*
 * Writes and reads length-prefixed text frames. The encoder puts two big-endian words before the
 * text; the decoder collects bytes in a buffer and cuts one frame from it per call. Consumed bytes
 * are only skipped by an offset until a later feed removes them. Once an error is set, feeding and
 * reading do nothing until a reset.
 */
#include "net/Framing.hpp"

namespace net {

void putInt32BE(char* out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    out[0] = static_cast<char>((u >> 24) & 0xFF);
    out[1] = static_cast<char>((u >> 16) & 0xFF);
    out[2] = static_cast<char>((u >> 8) & 0xFF);
    out[3] = static_cast<char>(u & 0xFF);
}

std::int32_t getInt32BE(const char* in) {
    // Going through unsigned char keeps a byte such as 0xFF from being sign-extended and
    // overwriting the higher bytes.
    const auto b = [in](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])); };
    return static_cast<std::int32_t>((b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3));
}

void appendFrame(std::string& out, std::string_view text) {
    char header[FRAME_HEADER_BYTES];
    putInt32BE(header, FRAME_TYPE_TEXT);
    putInt32BE(header + 4, static_cast<std::int32_t>(text.size()));
    out.append(header, sizeof header);
    out.append(text);
}

std::string encodeFrame(std::string_view text) {
    std::string out;
    out.reserve(FRAME_HEADER_BYTES + text.size());
    appendFrame(out, text);
    return out;
}

void FrameDecoder::feed(std::string_view bytes) {
    if (failed()) return;
    // Drop consumed bytes before growing, so the buffer stays near one frame in size.
    if (offset_ > 0 && (offset_ == buffer_.size() || offset_ >= 4096)) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<std::string> FrameDecoder::next() {
    if (failed()) return std::nullopt;
    const std::size_t avail = buffer_.size() - offset_;
    if (avail < 4) return std::nullopt;
    const char* p = buffer_.data() + offset_;
    if (getInt32BE(p) != FRAME_TYPE_TEXT) {
        if (types_ == Types::Strict) {
            error_ = Error::UnknownType;
            return std::nullopt;
        }
        // Only the type word is skipped. The empty string returned here is a result, unlike
        // nullopt, so a caller that loops until nullopt goes on reading.
        offset_ += 4;
        return std::string();
    }
    if (avail < FRAME_HEADER_BYTES) return std::nullopt;
    const std::int32_t length = getInt32BE(p + 4);
    // Checked before the conversion to size_t, where a negative length would become a huge one.
    if (length < 0) {
        error_ = Error::NegativeLength;
        return std::nullopt;
    }
    if (length > maxPayload_) {
        error_ = Error::OversizedLength;
        return std::nullopt;
    }
    const auto n = static_cast<std::size_t>(length);
    // The offset has not moved yet, so an incomplete frame is read again from its type word after
    // the next feed. A two-byte text needs 10 bytes in all.
    if (avail < FRAME_HEADER_BYTES + n) return std::nullopt;
    std::string text(p + FRAME_HEADER_BYTES, n);
    offset_ += FRAME_HEADER_BYTES + n;
    return text;
}

void FrameDecoder::reset() {
    buffer_.clear();
    offset_ = 0;
    error_ = Error::None;
}

} // namespace net

// The frame decoder on arbitrary bytes, fed whole and in arbitrary pieces: the same messages come out
// either way, none is larger than the bound, and a failed decoder stays failed.
#include "net/Framing.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Result {
    std::vector<std::string> messages;
    bool failed = false;
};

/// Decodes `bytes` fed in pieces whose sizes follow `seed`; seed 0 feeds them at once.
Result decode(std::string_view bytes, net::FrameDecoder::Types types, std::int32_t max, std::uint8_t seed) {
    net::FrameDecoder d(max, types);
    Result r;
    std::size_t at = 0, step = seed == 0 ? bytes.size() + 1 : 1 + seed % 13;
    while (at < bytes.size()) {
        std::size_t n = std::min(step, bytes.size() - at);
        d.feed(bytes.substr(at, n));
        at += n;
        if (seed != 0) step = 1 + (step * 7 + seed) % 97;
        while (auto m = d.next()) {
            if (m->size() > static_cast<std::size_t>(max)) std::abort();
            r.messages.push_back(std::move(*m));
        }
        if (d.pendingBytes() > bytes.size()) std::abort();
    }
    r.failed = d.failed();
    if (r.failed && d.next()) std::abort();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto types = mode & 1 ? net::FrameDecoder::Types::Strict : net::FrameDecoder::Types::Lenient;
    const std::int32_t max = mode & 2 ? 64 : 8 * 1024;
    Result whole = decode(bytes, types, max, 0);
    Result pieces = decode(bytes, types, max, mode | 0x80);
    // Chunking never changes what a stream means.
    if (whole.messages != pieces.messages || whole.failed != pieces.failed) std::abort();
    // What comes out, framed again, decodes to the same messages.
    std::string again;
    for (const std::string& m : whole.messages) net::appendFrame(again, m);
    Result round = decode(again, net::FrameDecoder::Types::Strict, max, mode | 0x80);
    if (round.failed) std::abort();
    // A lenient decoder turns each foreign type word into an empty message, which frames as a zero-length
    // text; both read back the same.
    if (round.messages != whole.messages) std::abort();
    return 0;
}

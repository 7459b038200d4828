// Random bytes through the frame reader and the message parser of the server (a randomised stand-in for a
// fuzz target): nothing crashes, every decoded message is bounded, and a valid frame after noise of the
// accepted kind is still found.

#include "net/Framing.hpp"
#include "net/Message.hpp"
#include "server/account/SettingsText.hpp"
#include "server/account/Validation.hpp"

#include <random>

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(RandomInput, FrameReaderAndParserSurviveNoise) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        net::FrameDecoder d(64 * 1024);
        std::string bytes;
        std::size_t n = rng() % 2048;
        for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(rng()));
        // Feed in random chunks, as TCP would.
        std::size_t at = 0;
        while (at < bytes.size()) {
            std::size_t k = std::min<std::size_t>(bytes.size() - at, 1 + rng() % 64);
            d.feed(bytes.data() + at, k);
            at += k;
            while (auto m = d.next()) {
                ASSERT_LE(m->size(), 64u * 1024u);
                if (auto in = net::Incoming::parse(*m, net::Side::ToServer)) {
                    EXPECT_EQ(net::commandFromName(in->name()), in->command());
                    EXPECT_EQ(in->payload().find("::"), std::string_view::npos);
                }
                normalisePreference("StickSetting", "PUP", *m);
                cleanChat(*m);
            }
        }
    }
}

TEST(RandomInput, ValidFramesAmongOtherTypesAreAllFound) {
    std::mt19937 rng(99);
    for (int round = 0; round < 500; ++round) {
        std::string stream;
        std::vector<std::string> sent;
        for (int i = 0; i < 10; ++i) {
            if (rng() % 3 == 0) {
                // A frame type other than 1: four bytes, read as one empty message.
                std::string t(4, '\0');
                net::putInt32BE(t.data(), static_cast<std::int32_t>(2 + rng() % 1000));
                stream += t;
                sent.emplace_back();
            }
            std::string text = "PING_REQ::" + std::to_string(rng());
            stream += net::encodeFrame(text);
            sent.push_back(text);
        }
        net::FrameDecoder d;
        std::vector<std::string> got;
        for (std::size_t at = 0; at < stream.size();) {
            std::size_t k = std::min<std::size_t>(stream.size() - at, 1 + rng() % 7);
            d.feed(stream.data() + at, k);
            at += k;
            while (auto m = d.next()) got.push_back(*m);
        }
        EXPECT_EQ(got, sent);
        EXPECT_FALSE(d.failed());
    }
}

} // namespace
} // namespace server

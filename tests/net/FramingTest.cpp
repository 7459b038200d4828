/*
 * Pins the wire format of a frame, which is a four-byte type word, a four-byte payload length,
 * both big-endian, and then the payload. It also checks how FrameDecoder turns a byte stream back
 * into messages. The encoder is first compared with hand-written bytes, and the decoder tests then
 * use it to build their input. They feed bytes in, take messages out until none is left, and look
 * at the error state.
 */
#include "net/Framing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Built byte by byte because frames hold zero bytes, which would end a string made from a plain C
// literal.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

// Stops only when next() returns no value. An empty message is still a value, so it is collected
// and doesn't end the loop.
std::vector<std::string> drain(net::FrameDecoder& d) {
    std::vector<std::string> out;
    while (auto m = d.next()) out.push_back(*m);
    return out;
}

TEST(Framing, KeepAliveIsByteExact) {
    // Type 1, then length 0x14, which is 20: 8 for PING_REQ, 2 for the colons and 10 for
    // KEEP_ALIVE.
    const std::string expected = bytes({0, 0, 0, 1, 0, 0, 0, 0x14}) + "PING_REQ::KEEP_ALIVE";
    EXPECT_EQ(net::encodeFrame("PING_REQ::KEEP_ALIVE"), expected);
}

TEST(Framing, LengthCountsUtf8Bytes) {
    const std::string text = "INFO::h\xC3\xA4j \xE2\x9C\x88"; // 11 characters, 14 UTF-8 bytes
    const std::string frame = net::encodeFrame(text);
    // Stops the test on a wrong size, before the header is read at offset 4.
    ASSERT_EQ(frame.size(), 8u + 14u);
    EXPECT_EQ(net::getInt32BE(frame.data() + 4), 14);
    EXPECT_EQ(frame.substr(8), text);
}

TEST(Framing, BigEndianRoundTrip) {
    struct Case {
        std::int32_t value;
        std::string wire;
    };
    // 0x01020304 has four different bytes and so exposes a wrong byte order, which 0 and -1
    // cannot. The two limits cover the sign bit.
    const Case cases[] = {{0, bytes({0, 0, 0, 0})},
                          {1, bytes({0, 0, 0, 1})},
                          {0x01020304, bytes({1, 2, 3, 4})},
                          {-1, bytes({0xFF, 0xFF, 0xFF, 0xFF})},
                          {INT32_MIN, bytes({0x80, 0, 0, 0})},
                          {INT32_MAX, bytes({0x7F, 0xFF, 0xFF, 0xFF})}};
    for (const Case& c : cases) {
        char buf[4];
        net::putInt32BE(buf, c.value);
        EXPECT_EQ(std::string(buf, 4), c.wire) << c.value;
        EXPECT_EQ(net::getInt32BE(c.wire.data()), c.value) << c.value;
    }
}

// Sizes 1, 3 and 7 split the eight-byte header, and 4096 splits the 5000-byte payload. The last
// size delivers all five frames in one feed.
TEST(FrameDecoder, AnyChunkingYieldsOneMessagePerFrame) {
    const std::vector<std::string> texts = {"PING_REQ::KEEP_ALIVE", "", "AC_UPD::1;;a|b;;",
                                            std::string(5000, 'x'), "GAME_TIME::360"};
    std::string wire;
    for (const auto& t : texts) net::appendFrame(wire, t);
    for (std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096}, wire.size()}) {
        net::FrameDecoder d;
        std::vector<std::string> got;
        for (std::size_t i = 0; i < wire.size(); i += chunk) {
            // substr cuts the last chunk short at the end of the wire, so chunk sizes needn't
            // divide its length.
            d.feed(std::string_view(wire).substr(i, chunk));
            for (auto& m : drain(d)) got.push_back(m);
        }
        EXPECT_EQ(got, texts) << "chunk " << chunk;
        EXPECT_EQ(d.pendingBytes(), 0u);
        EXPECT_FALSE(d.failed());
    }
}

// The header and 10 of the 11 payload bytes are there, so the decoder must give nothing yet and
// keep what it has.
TEST(FrameDecoder, PartialFrameWaitsForTheRest) {
    const std::string wire = net::encodeFrame("INFO::hello");
    net::FrameDecoder d;
    d.feed(wire.substr(0, wire.size() - 1));
    EXPECT_FALSE(d.next().has_value());
    d.feed(wire.substr(wire.size() - 1));
    EXPECT_EQ(d.next(), std::optional<std::string>("INFO::hello"));
}

TEST(FrameDecoder, OtherFrameTypeYieldsEmptyMessageAndConsumesOnlyTheTypeWord) {
    // Type 2, then what would have been its length is read as the next type word (1), and so on.
    net::FrameDecoder d;
    // If all eight header bytes were dropped, the real type word 1 would be lost and the length 7
    // read as a type.
    d.feed(bytes({0, 0, 0, 2}) + net::encodeFrame("INFO::a"));
    EXPECT_EQ(drain(d), (std::vector<std::string>{"", "INFO::a"}));

    net::FrameDecoder d2;
    // Word 7 gives the empty message; 1 is then read as the type and 3 as the length of abc.
    d2.feed(bytes({0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 3}) + "abc");
    EXPECT_EQ(drain(d2), (std::vector<std::string>{"", "abc"}));
}

// The frame before the bad header is still delivered, but nothing after it, not even from a later
// feed, until reset() is called.
TEST(FrameDecoder, BadLengthsFailForGood) {
    struct Case {
        const char* name;
        std::int32_t length;
        net::FrameDecoder::Error error;
    };
    const Case cases[] = {
        {"negative", -1, net::FrameDecoder::Error::NegativeLength},
        {"most negative", INT32_MIN, net::FrameDecoder::Error::NegativeLength},
        {"one above the bound", net::MAX_PAYLOAD_BYTES + 1, net::FrameDecoder::Error::OversizedLength},
        {"huge", INT32_MAX, net::FrameDecoder::Error::OversizedLength}};
    for (const Case& c : cases) {
        std::string wire = net::encodeFrame("INFO::before");
        char header[8];
        // The type word is valid, so the length alone causes the failure.
        net::putInt32BE(header, 1);
        net::putInt32BE(header + 4, c.length);
        // The count is explicit because the header contains zero bytes.
        wire.append(header, 8);
        wire += net::encodeFrame("INFO::after");
        net::FrameDecoder d;
        d.feed(wire);
        EXPECT_EQ(drain(d), std::vector<std::string>{"INFO::before"}) << c.name;
        EXPECT_TRUE(d.failed()) << c.name;
        EXPECT_EQ(d.error(), c.error) << c.name;
        d.feed(net::encodeFrame("INFO::later"));
        EXPECT_FALSE(d.next().has_value()) << c.name;
        d.reset();
        d.feed(net::encodeFrame("INFO::fresh"));
        // Getting the fresh message first shows that reset() also discarded the bytes left from
        // before.
        EXPECT_EQ(d.next(), std::optional<std::string>("INFO::fresh")) << c.name;
    }
}

// The bound itself is allowed; the table above shows that one byte more is refused.
TEST(FrameDecoder, PayloadOfExactlyTheBoundIsAccepted) {
    const std::string big(static_cast<std::size_t>(net::MAX_PAYLOAD_BYTES), 'z');
    net::FrameDecoder d;
    d.feed(net::encodeFrame(big));
    auto m = d.next();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->size(), big.size());
    EXPECT_FALSE(d.failed());
}

} // namespace

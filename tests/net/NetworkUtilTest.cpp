/*
 * Checks the length-prefixed wire form at byte level: 4-byte big-endian two's complement integers,
 * text as plain bytes, and the descriptor reads that join the two. The read tests write to one end
 * of a local socket pair and read from the other in the same thread, which works because such
 * small writes fit the socket buffer.
 */
#include "net/NetworkUtil.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using net::NetworkUtil;
using Bytes = std::vector<std::uint8_t>;

TEST(NetworkUtil, IntegerAndTextBytes) {
    EXPECT_EQ(NetworkUtil::toByta(1), (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(NetworkUtil::toByta(-2), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
    // Only the first four bytes count, so this is 256 and the 9 is ignored. With fewer than four
    // the result is 0, the same as for a real zero.
    EXPECT_EQ(NetworkUtil::toInt(Bytes{0, 0, 1, 0, 9}), 256);
    EXPECT_EQ(NetworkUtil::toInt(Bytes{0x80, 0, 0, 0}), INT32_MIN);
    EXPECT_EQ(NetworkUtil::toInt(Bytes{1, 2, 3}), 0);
    EXPECT_EQ(NetworkUtil::toInt(Bytes{}), 0);
    EXPECT_EQ(NetworkUtil::toByta(std::string_view("\xC3\xA5")), (Bytes{0xC3, 0xA5}));
    EXPECT_EQ(NetworkUtil::toString(Bytes{'O', 'K'}), "OK");
}

struct Pair : ::testing::Test {
    int fds[2] = {-1, -1};
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    void TearDown() override {
        if (fds[0] >= 0) ::close(fds[0]);
        if (fds[1] >= 0) ::close(fds[1]);
    }
    void write(const Bytes& b) {
        ASSERT_EQ(::write(fds[1], b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
};

TEST_F(Pair, ReadStringReadsOneLengthPrefixedText) {
    write({0, 0, 0, 2, 'O', 'K', 0, 0, 0, 0});
    EXPECT_EQ(NetworkUtil::readString(fds[0], 100), "OK");
    EXPECT_EQ(NetworkUtil::readString(fds[0], 100), "");
}

TEST_F(Pair, ReadStringRefusesBadLengthsAndEndOfStream) {
    // These four bytes are -1, and 101 below is one above the limit. No payload follows either, so
    // the next read starts at the next length.
    write({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(NetworkUtil::readString(fds[0], 100).has_value());
    write({0, 0, 0, 101});
    EXPECT_FALSE(NetworkUtil::readString(fds[0], 100).has_value());
    write({0, 0, 0, 5, 'a', 'b'});
    ::close(fds[1]);
    // Keeps TearDown from closing this number a second time, when it may already belong to another
    // descriptor.
    fds[1] = -1;
    EXPECT_FALSE(NetworkUtil::readString(fds[0], 100).has_value());
    EXPECT_FALSE(NetworkUtil::readInt(fds[0]).has_value());
}

} // namespace

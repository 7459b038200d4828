// The per-address bookkeeping every listener shares: what an address counts under, and the bounds on
// its connections and on the unfinished bytes of one address and of all.
#include "server/core/AddressBook.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(AddressBook, AddressesCountByHostAndIpv6ByPrefix) {
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressBook::keyOf(asio::ip::make_address(c.address)), c.key);
}

TEST(AddressBook, ConnectionsAndBufferedBytesAreBounded) {
    AddressBook book({3, 2, 1000, 1500});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(book.openConnection("a"));
    EXPECT_FALSE(book.openConnection("a"));
    EXPECT_TRUE(book.openConnection("b"));
    book.closeConnection("a");
    EXPECT_TRUE(book.openConnection("a"));
    EXPECT_EQ(book.connections("a"), 3u);

    EXPECT_TRUE(book.reserveBuffered("a", 600));
    EXPECT_FALSE(book.reserveBuffered("a", 401)); // past the address's bound
    EXPECT_TRUE(book.reserveBuffered("a", 400));
    EXPECT_TRUE(book.reserveBuffered("b", 500));
    EXPECT_FALSE(book.reserveBuffered("c", 1)); // past the total
    book.releaseBuffered("a", 1000);
    EXPECT_TRUE(book.reserveBuffered("c", 900));
    EXPECT_EQ(book.bufferedTotal(), 1400u);
    book.releaseBuffered("c", 5000); // never below zero
    book.releaseBuffered("b", 500);
    EXPECT_EQ(book.bufferedTotal(), 0u);
}

} // namespace
} // namespace server

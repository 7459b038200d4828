/*
 * Checks the command table as a whole and a few rows by value. The first test ties each row to its
 * enum value and to the name lookup, the second ties its two field layouts to its direction, and
 * the third compares chosen rows with written-out expectations. The first two walk the table, so a
 * new command is covered without a change here.
 */
#include "net/Protocol.hpp"
#include "net/Grammar.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Protocol, EveryNameIsUniqueAndLooksUpToItsRow) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < net::kCommandCount; ++i) {
        const net::CommandInfo& c = net::kCommands[i];
        // The rows have to stand in enum order; one put in the wrong place fails here, as do those
        // it shifts.
        EXPECT_EQ(static_cast<std::size_t>(c.id), i) << c.name;
        EXPECT_TRUE(names.insert(c.name).second) << "duplicate " << c.name;
        EXPECT_EQ(net::commandFromName(c.name), c.id) << c.name;
        // A :: inside a name would split the message into three parts, and parseMessage accepts
        // exactly two.
        EXPECT_EQ(c.name.find(net::SEP_COMMAND), std::string_view::npos) << c.name;
    }
    EXPECT_FALSE(net::commandFromName("ping_req").has_value());
    EXPECT_FALSE(net::commandFromName("").has_value());
}

TEST(Protocol, FieldLayoutsMatchTheDirection) {
    for (const net::CommandInfo& c : net::kCommands) {
        const bool toServer = !c.toServerFields.empty();
        const bool toClient = !c.toClientFields.empty();
        switch (c.dir) {
        case net::Dir::ToServer:
            EXPECT_TRUE(toServer && !toClient) << c.name;
            break;
        case net::Dir::ToClient:
            EXPECT_TRUE(!toServer && toClient) << c.name;
            break;
        case net::Dir::Both:
            EXPECT_TRUE(toServer && toClient) << c.name;
            break;
        }
    }
}

TEST(Protocol, KnownRows) {
    struct Case {
        net::Command id;
        std::string_view name;
        net::Dir dir;
        net::Link link;
        std::size_t toServerFieldCount;
    };
    const Case cases[] = {
        {net::Command::PL_REQ, net::cmd::PL_REQ, net::Dir::ToServer, net::Link::Both, 2},
        {net::Command::PING_REQ, net::cmd::PING_REQ, net::Dir::ToServer, net::Link::Both, 1},
        {net::Command::PLAYER_SETTINGS_UPDATE_REQ, net::cmd::PLAYER_SETTINGS_UPDATE_REQ, net::Dir::ToServer,
         net::Link::Both, 5},
        {net::Command::AC_UPD, net::cmd::AC_UPD, net::Dir::Both, net::Link::Arena, 10},
        {net::Command::AC_DMG, net::cmd::AC_DMG, net::Dir::Both, net::Link::Arena, 9},
        {net::Command::LOGIN_REQ, net::cmd::LOGIN_REQ, net::Dir::ToServer, net::Link::Account, 3},
        {net::Command::OFFLINE_SCENE_CHAT, net::cmd::OFFLINE_SCENE_CHAT, net::Dir::Both, net::Link::Account,
         3},
    };
    for (const Case& c : cases) {
        const net::CommandInfo& row = net::info(c.id);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.dir, c.dir) << c.name;
        EXPECT_EQ(row.link, c.link) << c.name;
        // Counts the pieces between separators: a layout without ;; is one field, and the 10 of
        // AC_UPD include the empty piece after its closing separator.
        EXPECT_EQ(net::splitView(row.toServerFields, net::SEP_FIELD).size(), c.toServerFieldCount) << c.name;
    }
    // The rows above compare the table with the constants, so a typo shared by both would pass;
    // the literals catch that for these two.
    EXPECT_EQ(net::cmd::PING_REQ, "PING_REQ");
    EXPECT_EQ(net::name(net::Command::GAME_TIME), "GAME_TIME");
}

} // namespace

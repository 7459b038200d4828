// The names the game's hangar sends into the furball arenas by itself are the operator's: registration
// refuses them, in any case, and only the operator's account creation makes them.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <gtest/gtest.h>

namespace servertest {
namespace {

class ReservedNames : public BothStores {};

TEST_P(ReservedNames, RegistrationRefusesTheAutomaticEntryNamesInAnyCase) {
    TestServer s;
    ASSERT_TRUE(s.ok()) << s.error();
    TestClient c(s.port());
    // Mixes the spelling of the names to show that case does not matter. The last two rows add
    // letters or digits to a reserved name and are accepted, so the whole name is compared and not
    // its beginning.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Stralheim", "USERNAME_RESERVED"},
        {"Strulheim", "USERNAME_RESERVED"},
        {"corvane", "USERNAME_RESERVED"},
        {"KESTRAND", "USERNAME_RESERVED"},
        {"Aldervik", "USERNAME_RESERVED"},
        {"Ridgeback", "USERNAME_RESERVED"},
        {"slickrim", "USERNAME_RESERVED"},
        {"Kilo_47", "USERNAME_RESERVED"},
        {"Bot001", "USERNAME_RESERVED"},
        {"Stralheim2", "OK"},
        {"Corvaner", "OK"},
    };
    int n = 0;
    for (const auto& [name, expected] : cases) {
        // The counter gives each request a new address, so a refusal cannot come from an address
        // used twice.
        auto r = c.request("REG_REQ::" + name + ";;r" + std::to_string(++n) + "@example.org;;password123",
                           "REG_RES");
        ASSERT_TRUE(r) << name;
        // The code is the last field of a refusal, and a success is the single field OK, so back()
        // reads both.
        EXPECT_EQ(net::fields(*r).back(), expected) << name;
    }
}

TEST_P(ReservedNames, TheOperatorCreatesAReservedNameThatThenLogsIn) {
    TestServer s;
    ASSERT_TRUE(s.ok()) << s.error();
    std::string error;
    EXPECT_TRUE(s.onIo([&] {
        return s.app().createAccount("Corvane", "corvane@example.org", "bot-pass-123", error);
    })) << error;
    // The shape rules still hold, and a name is still taken only once.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> refused{
        {"Corvane", "other@example.org", "bot-pass-123", "USERNAME_TAKEN"},
        {"x", "x@example.org", "bot-pass-123", "USERNAME_INVALID"},
        {"Kestrand", "not-an-address", "bot-pass-123", "EMAIL_INVALID"},
        {"Kestrand", "k@example.org", "short", "PASSWORD_INVALID"},
    };
    for (const auto& [name, email, password, code] : refused) {
        std::string why;
        EXPECT_FALSE(s.onIo([&] { return s.app().createAccount(name, email, password, why); })) << name;
        EXPECT_EQ(why, code) << name;
    }
    TestClient c(s.port());
    // Logs in over the network like any player, which shows that the operator's account is an
    // ordinary one once it exists.
    auto r = c.request("LOGIN_REQ::Corvane;;corvane@example.org;;bot-pass-123", "LOGIN_RES");
    ASSERT_TRUE(r);
    EXPECT_EQ(net::fields(*r)[0], "OK");
}

TEST_P(ReservedNames, AnEmptyListInTheConfigReservesNone) {
    server::AccountConfig config = testConfig();
    // The first test has this same name refused, so the empty list alone makes the difference
    // here.
    config.reservedNames.clear();
    TestServer s(config);
    ASSERT_TRUE(s.ok()) << s.error();
    TestClient c(s.port());
    auto r = c.request("REG_REQ::Stralheim;;st@example.org;;password123", "REG_RES");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "OK");
}

VELKOR_BOTH_STORES(ReservedNames);

} // namespace
} // namespace servertest

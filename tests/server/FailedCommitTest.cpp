// Every write a client can ask for, against a store whose commits fail as on a full disk: the answer
// follows what was stored (a refusal, never "OK"), nothing changes, and the same requests work once
// the store commits again.

#include "server/TestServer.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include "net/Grammar.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace servertest {
namespace {

using namespace std::chrono_literals;

// Holds one fixture test that drives a running server through logged-in clients. The setup runs
// while commits work: four pilots log in, three of them form a squad, and a password reset code is
// taken from the outgoing mail. A table then pairs each request with a check of the stored state.
// The loop sends each request with commits failing, then runs its check with commits working. All
// cases share the same accounts and sessions, so a case that did get stored would upset later
// ones.
struct Pilot {
    TestClient c;
    Login l;
    std::string name;
    std::string req(const std::string& cmd, const std::string& rest, const std::string& res) {
        return c.request(cmd + "::" + l.auth() + (rest.empty() ? "" : ";;" + rest), res).value_or("<none>");
    }
};

class FailedCommits : public ::testing::Test {
protected:
    static server::AccountConfig config() {
        auto c = testConfig();
        c.initialFunds = 5000;
        // The invitation case counts on this figure: the leader must still hold 30 - 10 - 2 = 18
        // gold, what the squad's creation and two invitations left, after a third invitation is
        // refused.
        c.initialGold = 30;
        for (auto& g : c.gameSettings)
            if (g.key == "CreateSquadRank") g.value = "1";
        return c;
    }
    Pilot pilot(const std::string& name) {
        Pilot p{TestClient(s.port()), {}, name};
        auto l = s.registerAndLogin(p.c, name, name + "@example.com");
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failed
        // log-in the pilot keeps an empty Login.
        EXPECT_TRUE(l);
        if (l) p.l = *l;
        return p;
    }
    // Reads the store through onIo, as every store access here does. An empty result means there
    // is no such account.
    std::optional<server::Account> account(const std::string& name) {
        return s.onIo([&] { return s.store().accountByName(name); });
    }
    void failCommits(bool on) {
        s.onIo([&] {
            // The switch belongs to the SQLite store, so the cast throws std::bad_cast if the
            // server runs on another kind.
            dynamic_cast<server::SqliteAccountStore&>(s.store()).database().failCommits(on);
            return 0;
        });
    }
    TestServer s{config()};
};

TEST_F(FailedCommits, NoWriteIsAcknowledgedThatWasNotStored) {
    Pilot co = pilot("leader"), xo = pilot("second"), m = pilot("member"), out = pilot("outsider");
    ASSERT_EQ(co.req("CREATE_SQUAD_REQ", "ACE;;Aces", "CREATE_SQUAD_RES"), "OK;;ACE;;Aces");
    // Each pilot is invited before joining. Both start as plain members; "second" is made XO
    // below, while "member" keeps the empty role that later checks expect.
    for (Pilot* p : {&xo, &m}) {
        ASSERT_EQ(co.req("SQUAD_INVITE_REQ", p->name, "SQUAD_INVITE_RES"), "OK;;" + p->name + ";;Aces");
        ASSERT_EQ(p->req("PLAYER_JOIN_SQUAD_REQ", "Aces", "PLAYER_JOIN_SQUAD_RES"), "OK;;ACE;;Aces");
    }
    ASSERT_EQ(co.req("SQUAD_SET_XO_REQ", "second", "SQUAD_SET_XO_RES"), "OK");
    TestClient anon(s.port());
    ASSERT_EQ(anon.request("PSWRESET_REQ::outsider@example.com", "PSWRESET_RES"), "OK");
    auto mails = s.onIo([&] { return s.store().outbox(1); });
    ASSERT_EQ(mails.size(), 1u);
    // The code is the 10 characters after "code is: ", which is itself 9 characters long.
    const std::string code = mails[0].body.substr(mails[0].body.find("code is: ") + 9, 10);

    struct Case {
        const char* what;
        std::function<std::string()> request;
        std::function<void()> unchanged; // checked after the refusal
    };
    auto settings = [](Pilot& p, const std::string& v) {
        return p.req("PLAYER_SETTINGS_UPDATE_REQ", v, "PLAYER_SETTINGS_UPDATE_RES");
    };
    // Returns a check to be run later, so the figures are captured by value: the parameters are
    // gone by then. The name stays valid because callers pass string literals.
    auto inventory = [this](const char* name, std::int64_t funds, std::int64_t gold, std::int64_t fuel) {
        return [=, this] {
            auto a = account(name);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->funds, funds);
            EXPECT_EQ(a->gold, gold);
            EXPECT_EQ(a->fuel, fuel);
        };
    };
    // An empty role stands for a plain member, so the squad itself is checked too; the role alone
    // would not show that the pilot is still in one.
    auto squadOf = [this](const char* name, const char* role) {
        return [=, this] {
            auto a = account(name);
            ASSERT_TRUE(a);
            EXPECT_TRUE(a->squad);
            EXPECT_EQ(a->squadRole, role);
        };
    };
    // Taken before commits fail. One snapshot serves every outsider case because none of them may
    // change it.
    const auto o = account("outsider").value();
    // Settings requests carry the new total, not the difference: with 30 gold, "gold for fuel"
    // asks for 28 and 30 must remain. Order matters little only while refusals hold: the XO can be
    // asked to remove "member" because the earlier leaving was not stored. An empty check means
    // only the refusal is tested.
    const std::vector<Case> cases = {
        {"registration",
         [&] {
             return anon.request("REG_REQ::newcomer;;new@example.com;;password123", "REG_RES").value_or("");
         },
         [&] { EXPECT_FALSE(account("newcomer")); }},
        {"log-in",
         [&] {
             // The credentials are right, so the refusal comes from the failing commit.
             return anon.request("LOGIN_REQ::outsider;;outsider@example.com;;password123", "LOGIN_RES")
                 .value_or("");
         },
         [] {}},
        {"fuel for gold", [&] { return settings(out, "Player;;Fuel;;" + std::to_string(o.fuel + 5)); },
         inventory("outsider", o.funds, o.gold, o.fuel)},
        {"gold for fuel", [&] { return settings(out, "Player;;Gold;;" + std::to_string(o.gold - 2)); },
         inventory("outsider", o.funds, o.gold, o.fuel)},
        {"funds for gold", [&] { return settings(out, "Player;;Gold;;" + std::to_string(o.gold + 1)); },
         inventory("outsider", o.funds, o.gold, o.fuel)},
        {"gold from funds", [&] { return settings(out, "Player;;Funds;;" + std::to_string(o.funds - 200)); },
         inventory("outsider", o.funds, o.gold, o.fuel)},
        {"briefing charge", [&] { return settings(out, "Player;;Fuel;;" + std::to_string(o.fuel - 1)); },
         inventory("outsider", o.funds, o.gold, o.fuel)},
        {"preference", [&] { return settings(out, "Camera;;Fov;;77"); }, [] {}},
        {"notification", [&] { return settings(out, "Player;;EmailNotification;;OFF"); },
         [&] { EXPECT_EQ(account("outsider")->emailNotification, "ON"); }},
        {"lesson", [&] { return settings(out, "Player;;FlightSchool;;1|"); },
         [&] { EXPECT_EQ(account("outsider")->flightSchool, ""); }},
        {"current aircraft", [&] { return settings(out, "Current;;Aircraft;;PUP_TRN"); }, [] {}},
        {"purchase", [&] { return out.req("AC_PURCHASE_REQ", "PUP", "AC_PURCHASE_RES"); },
         inventory("outsider", o.funds, o.gold, o.fuel)},
        {"squad creation", [&] { return out.req("CREATE_SQUAD_REQ", "NEW;;Newcomers", "CREATE_SQUAD_RES"); },
         [&] { EXPECT_FALSE(account("outsider")->squad); }},
        {"invitation", [&] { return co.req("SQUAD_INVITE_REQ", "outsider", "SQUAD_INVITE_RES"); },
         [&] { EXPECT_EQ(account("leader")->gold, 30 - 10 - 2); }},
        {"new XO", [&] { return co.req("SQUAD_SET_XO_REQ", "member", "SQUAD_SET_XO_RES"); },
         squadOf("member", "")},
        {"new CO", [&] { return co.req("SQUAD_SET_CO_REQ", "member", "SQUAD_SET_CO_RES"); },
         squadOf("leader", "CO")},
        {"leaving", [&] { return m.req("PLAYER_LEAVE_SQUAD_REQ", "", "PLAYER_LEAVE_SQUAD_RES"); },
         squadOf("member", "")},
        {"CO leaving", [&] { return co.req("PLAYER_LEAVE_SQUAD_REQ", "", "PLAYER_LEAVE_SQUAD_RES"); },
         squadOf("leader", "CO")},
        {"removal by the XO",
         [&] { return xo.req("SQUAD_REMOVE_PLAYER_REQ", "member", "SQUAD_REMOVE_PLAYER_RES"); },
         squadOf("member", "")},
        {"removal by the CO",
         [&] { return co.req("SQUAD_REMOVE_PLAYER_REQ", "second", "SQUAD_REMOVE_PLAYER_RES"); },
         squadOf("second", "XO")},
        {"mailing list", [&] { return co.req("SQUAD_MAIL_LIST_REQ", "", "SQUAD_MAIL_LIST_RES"); }, [] {}},
        {"password change",
         [&] {
             // Uses the real code, which must still be stored after the refusal because the test
             // sends it again at the end.
             return anon
                 .request("PSWCHANGE_REQ::outsider@example.com;;new-password;;" + code, "PSWCHANGE_RES")
                 .value_or("");
         },
         [&] { EXPECT_TRUE(s.onIo([&] { return s.store().resetCode(o.id).has_value(); })); }},
        {"account removal",
         [&] {
             return anon.request("REMOVE_REQ::member;;member@example.com;;password123", "REMOVE_RES")
                 .value_or("");
         },
         [&] { EXPECT_TRUE(account("member")); }},
    };
    failCommits(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string answer = c.request();
        // The request returns only the payload, so "X::" is put in front to make a parseable
        // message. Only the first field is compared, which lets a reason follow "FAILED".
        EXPECT_EQ(net::fields(net::parseMessage("X::" + answer)->payload)[0], "FAILED") << answer;
        // Commits work only for the check. They must fail again before the next case, or its
        // request would be stored.
        failCommits(false);
        c.unchanged();
        failCommits(true);
    }
    failCommits(false);
    // The code was not used up by the refused change.
    EXPECT_EQ(anon.request("PSWCHANGE_REQ::outsider@example.com;;new-password;;" + code, "PSWCHANGE_RES"),
              "OK");
    // Sent over the same connection and log-in as the refused leaving, so this also shows that the
    // refused removals left the member's session and squad place usable.
    EXPECT_EQ(m.req("PLAYER_LEAVE_SQUAD_REQ", "", "PLAYER_LEAVE_SQUAD_RES"), "OK");
    EXPECT_FALSE(account("member")->squad);
}

} // namespace
} // namespace servertest

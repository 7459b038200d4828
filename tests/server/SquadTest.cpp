// Squadrons end to end: creation with its fees and rank, invitations, joining, roles, removal,
// leaving, members, scores and the mailing list.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <gtest/gtest.h>

namespace servertest {
namespace {

// A connection together with its login. req() puts the login's id and token in front of the
// fields: an empty `rest` gives "CMD::auth" without a trailing separator, and "ACE;;Aces" adds two
// fields after it.
struct Pilot {
    TestClient c;
    Login l;
    std::optional<std::string> req(const std::string& cmd, const std::string& rest, const std::string& res) {
        return c.request(cmd + "::" + l.auth() + (rest.empty() ? "" : ";;" + rest), res);
    }
};

class Squads : public BothStores {
protected:
    // A new account must be able to found a squadron at once, hence the larger funds and gold and
    // the required rank of 1. The tests for missing rank start from this and change it.
    static server::AccountConfig config() {
        auto c = testConfig();
        c.initialFunds = 5000;
        c.initialGold = 30;
        for (auto& g : c.gameSettings)
            if (g.key == "CreateSquadRank") g.value = "1";
        return c;
    }
    // Uses EXPECT because the ASSERT macros return without a value and don't compile in a function
    // that returns one. After a failed login the pilot keeps an empty Login.
    Pilot pilot(const std::string& name) {
        Pilot p{TestClient(s.port()), {}};
        auto l = s.registerAndLogin(p.c, name, name + "@example.com");
        EXPECT_TRUE(l);
        if (l) p.l = *l;
        return p;
    }
    // Reads the stored account directly, so that a test compares what was saved and not just what
    // the server answered. The name must exist, as the result is dereferenced unchecked.
    server::Account account(const std::string& name) {
        return s.onIo([&] { return *s.store().accountByName(name); });
    }
    TestServer s{config()};
};

// One continuous story: the balances, roles and refusals expected below depend on all the steps
// before them, so a step can't be moved or removed on its own.
TEST_P(Squads, CreateInviteJoinPromoteRemoveLeave) {
    Pilot co = pilot("leader"), m = pilot("member"), x = pilot("outsider");
    EXPECT_EQ(co.req("CREATE_SQUAD_REQ", "A;;Bad", "CREATE_SQUAD_RES"),
              "FAILED;;The tag must be 2 to 6 letters, digits, '_' or '-'.");
    EXPECT_EQ(net::fields(co.req("CREATE_SQUAD_REQ", "ok;;no<b>html", "CREATE_SQUAD_RES").value())[0],
              "FAILED");
    // The separator inside the name splits it, so the request arrives with one field too many and
    // is refused as malformed instead of being cut to "Split".
    EXPECT_EQ(co.req("CREATE_SQUAD_REQ", "AB;;Split;;Name", "CREATE_SQUAD_RES"),
              "FAILED;;Malformed request.");
    // SQL metacharacters are just characters of the name.
    const std::string name = "Flying \"Aces\" & co --";
    EXPECT_EQ(co.req("CREATE_SQUAD_REQ", "ACE;;" + name, "CREATE_SQUAD_RES"), "OK;;ACE;;" + name);
    // Founding costs 2000 funds and 10 gold: 5000 - 2000 = 3000 and 30 - 10 = 20. The three
    // refused attempts before it cost nothing.
    EXPECT_EQ(account("leader").funds, 3000);
    EXPECT_EQ(account("leader").gold, 20);
    EXPECT_EQ(account("leader").squadRole, "CO");
    // "ace" collides with "ACE", since tags are compared without regard to case.
    EXPECT_EQ(x.req("CREATE_SQUAD_REQ", "ace;;Other name", "CREATE_SQUAD_RES"), "FAILED;;That tag is taken.");

    auto settings = co.req("PLAYER_SETTINGS_REQ", "", "PLAYER_SETTINGS_RES").value();
    // The line breaks on both sides make the search match a whole line, not a part of a longer
    // value.
    EXPECT_NE(settings.find("\nPlayer;;SquadTag;;ACE\n"), std::string::npos);
    EXPECT_NE(settings.find("\nPlayer;;SquadName;;" + name + "\n"), std::string::npos);
    EXPECT_NE(settings.find("\nPlayer;;SquadRole;;CO\n"), std::string::npos);

    // A bare "OK" is the answer for a player without invitations. With one, the squadron's name
    // follows as a field.
    EXPECT_EQ(m.req("PLAYER_INVITE_REQ", "", "PLAYER_INVITE_RES"), "OK");
    EXPECT_EQ(m.req("PLAYER_JOIN_SQUAD_REQ", name, "PLAYER_JOIN_SQUAD_RES"),
              "FAILED;;You have no invitation from that squad.");
    EXPECT_EQ(x.req("SQUAD_INVITE_REQ", "member", "SQUAD_INVITE_RES"),
              "FAILED;;Only the CO or the XO may invite players.");
    EXPECT_EQ(co.req("SQUAD_INVITE_REQ", "nobody_here", "SQUAD_INVITE_RES"),
              "FAILED;;There is no player of that name.");
    EXPECT_EQ(co.req("SQUAD_INVITE_REQ", "member", "SQUAD_INVITE_RES"), "OK;;member;;" + name);
    EXPECT_EQ(co.req("SQUAD_INVITE_REQ", "member", "SQUAD_INVITE_RES"),
              "FAILED;;That player is already invited.");
    // Three attempts to invite, but one gold spent (20 to 19): neither the unknown player nor the
    // repeated invitation is charged.
    EXPECT_EQ(account("leader").gold, 19);
    EXPECT_EQ(m.req("PLAYER_INVITE_REQ", "", "PLAYER_INVITE_RES"), "OK;;" + name);
    EXPECT_EQ(m.req("PLAYER_JOIN_SQUAD_REQ", name, "PLAYER_JOIN_SQUAD_RES"), "OK;;ACE;;" + name);
    // Joining costs the new member one gold as well, 30 to 29, and uses up the invitation, as the
    // next request shows.
    EXPECT_EQ(account("member").gold, 29);
    EXPECT_EQ(m.req("PLAYER_INVITE_REQ", "", "PLAYER_INVITE_RES"), "OK");

    auto members = m.req("SQUAD_MEMBERS_REQ", name, "SQUAD_MEMBERS_RES").value();
    // The commander comes first with the role in brackets, and a member without a role is listed
    // by name alone. The outsider is refused the list.
    EXPECT_EQ(members, "OK;;[ACE] " + name + "\nleader (CO)\nmember\n");
    EXPECT_EQ(net::fields(x.req("SQUAD_MEMBERS_REQ", name, "SQUAD_MEMBERS_RES").value())[0], "FAILED");

    EXPECT_EQ(m.req("SQUAD_SET_XO_REQ", "member", "SQUAD_SET_XO_RES"), "FAILED;;Only the CO may do this.");
    EXPECT_EQ(co.req("SQUAD_SET_XO_REQ", "outsider", "SQUAD_SET_XO_RES"),
              "FAILED;;That player is not in your squad.");
    EXPECT_EQ(co.req("SQUAD_SET_XO_REQ", "member", "SQUAD_SET_XO_RES"), "OK");
    EXPECT_EQ(account("member").squadRole, "XO");
    EXPECT_EQ(m.req("SQUAD_MAIL_LIST_REQ", "", "SQUAD_MAIL_LIST_RES"), "OK");
    // The outbox lists the newest mail first, so a limit of one picks the list just asked for. It
    // goes to the member who asked, not to the whole squadron.
    auto mail = s.onIo([&] { return s.store().outbox(1); });
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(mail[0].recipient, "member@example.com");
    EXPECT_NE(mail[0].body.find("leader <leader@example.com>"), std::string::npos);
    // One list per ten minutes.
    EXPECT_EQ(m.req("SQUAD_MAIL_LIST_REQ", "", "SQUAD_MAIL_LIST_RES"),
              "FAILED;;The list was mailed a short while ago; please try again later.");
    // One second past the ten minutes, reached by moving the server's clock instead of waiting.
    s.advance(std::chrono::seconds(601));
    EXPECT_EQ(m.req("SQUAD_MAIL_LIST_REQ", "", "SQUAD_MAIL_LIST_RES"), "OK");
    EXPECT_EQ(x.req("SQUAD_MAIL_LIST_REQ", "", "SQUAD_MAIL_LIST_RES"),
              "FAILED;;Only the CO or the XO may ask for it.");

    EXPECT_EQ(m.req("SQUAD_REMOVE_PLAYER_REQ", "leader", "SQUAD_REMOVE_PLAYER_RES"),
              "FAILED;;You may only remove yourself.");
    // Handing over the command leaves the former CO without a role, which is why the new CO can
    // remove that player three lines on, while the attempt as XO failed.
    EXPECT_EQ(co.req("SQUAD_SET_CO_REQ", "member", "SQUAD_SET_CO_RES"), "OK");
    EXPECT_EQ(account("member").squadRole, "CO");
    EXPECT_EQ(account("leader").squadRole, "");
    EXPECT_EQ(m.req("SQUAD_REMOVE_PLAYER_REQ", "leader", "SQUAD_REMOVE_PLAYER_RES"), "OK");
    EXPECT_FALSE(account("leader").squad);
    EXPECT_EQ(co.req("PLAYER_LEAVE_SQUAD_REQ", "", "PLAYER_LEAVE_SQUAD_RES"),
              "FAILED;;You are not in a squad.");

    // The first field after the status is empty, and each squadron follows on a line of its own
    // with its name and score. Once the squadron is dissolved, "OK;;" is what remains.
    EXPECT_EQ(m.req("SQUAD_SCORES_REQ", "", "SQUAD_SCORES_RES"), "OK;;\n" + name + ";;0");
    // The last member leaving dissolves the squadron.
    EXPECT_EQ(m.req("PLAYER_LEAVE_SQUAD_REQ", "", "PLAYER_LEAVE_SQUAD_RES"), "OK");
    EXPECT_FALSE(s.onIo([&] { return s.store().squadByTag("ACE").has_value(); }));
    EXPECT_EQ(m.req("SQUAD_SCORES_REQ", "", "SQUAD_SCORES_RES"), "OK;;");
}

TEST_P(Squads, CreationNeedsRankFundsAndGold) {
    // The fixture's server asks for rank 1, so this case needs a second server of its own with the
    // stricter setting.
    auto cfg = config();
    for (auto& g : cfg.gameSettings)
        if (g.key == "CreateSquadRank") g.value = "3";
    TestServer strict(cfg);
    TestClient c(strict.port());
    auto l = strict.registerAndLogin(c, "rookie", "rookie@example.com");
    ASSERT_TRUE(l);
    EXPECT_EQ(c.request("CREATE_SQUAD_REQ::" + l->auth() + ";;RK;;Rookies", "CREATE_SQUAD_RES"),
              "FAILED;;You need a rank of 3 or more.");
    Pilot poor = pilot("poorish");
    // Lowers the gold in steps of two, from 28 in the first round to 28 - 2 * 14 = 0 in the last.
    // The funds are left alone, so it is the missing gold that stops the creation.
    for (int i = 0; i < 15; ++i)
        poor.req("PLAYER_SETTINGS_UPDATE_REQ", "Player;;Gold;;" + std::to_string(28 - 2 * i),
                 "PLAYER_SETTINGS_UPDATE_RES");
    EXPECT_EQ(poor.req("CREATE_SQUAD_REQ", "PR;;Poor ones", "CREATE_SQUAD_RES"),
              "FAILED;;Not enough funds or gold.");
}

// "third" is made XO although "second" was invited and joined earlier, so the test tells
// succession by role from succession by order of joining.
TEST_P(Squads, LeavingCommanderHandsOverToTheXo) {
    Pilot a = pilot("first_co"), b = pilot("second"), c = pilot("third");
    ASSERT_EQ(a.req("CREATE_SQUAD_REQ", "TRI;;Triplane Club", "CREATE_SQUAD_RES"), "OK;;TRI;;Triplane Club");
    a.req("SQUAD_INVITE_REQ", "second", "SQUAD_INVITE_RES");
    a.req("SQUAD_INVITE_REQ", "third", "SQUAD_INVITE_RES");
    b.req("PLAYER_JOIN_SQUAD_REQ", "Triplane Club", "PLAYER_JOIN_SQUAD_RES");
    c.req("PLAYER_JOIN_SQUAD_REQ", "Triplane Club", "PLAYER_JOIN_SQUAD_RES");
    ASSERT_EQ(a.req("SQUAD_SET_XO_REQ", "third", "SQUAD_SET_XO_RES"), "OK");
    ASSERT_EQ(a.req("PLAYER_LEAVE_SQUAD_REQ", "", "PLAYER_LEAVE_SQUAD_RES"), "OK");
    EXPECT_EQ(account("third").squadRole, "CO");
    EXPECT_EQ(account("second").squadRole, "");
}

VELKOR_BOTH_STORES(Squads);

} // namespace
} // namespace servertest

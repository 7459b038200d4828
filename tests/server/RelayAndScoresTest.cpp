// Offline chat and presence, the race announcement, race and challenge times, and the web pages.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <gtest/gtest.h>

namespace servertest {
namespace {

class Relay : public BothStores {};

TEST_P(Relay, OfflineChatReachesOtherOfflinePlayersUnderTheVerifiedName) {
    TestServer s;
    TestClient a(s.port()), b(s.port()), hangar(s.port());
    auto la = s.registerAndLogin(a, "chatter_a", "ca@example.com");
    auto lb = s.registerAndLogin(b, "chatter_b", "cb@example.com");
    auto lh = s.registerAndLogin(hangar, "in_hangar", "ch@example.com");
    ASSERT_TRUE(la && lb && lh);
    // Players a and b both prove their identity with PL_REQ and then report an offline scene. The
    // second message is what makes them receivers of offline chat.
    for (auto [c, l] : {std::pair{&a, &*la}, std::pair{&b, &*lb}}) {
        ASSERT_EQ(net::fields(c->request("PL_REQ::" + l->auth(), "PL_RES").value())[0], "OK");
        c->send("OFFLINE_SCENE_MSG::" + l->auth() + ";;TARGET_DRONES;;PLAYER_NAME;;whatever");
    }
    // This player proves its identity too but reports no scene, so the check below shows that
    // PL_REQ alone brings no chat.
    ASSERT_EQ(net::fields(hangar.request("PL_REQ::" + lh->auth(), "PL_RES").value())[0], "OK");
    // The claimed name is not used; separators inside the text are removed.
    a.send("OFFLINE_SCENE_CHAT::" + la->id + ";;impostor;;hello;;there");
    // Player a sent the name "impostor" and the text "hello;;there". The name comes from the
    // proven id, and the separator is removed so that the text cannot add a field.
    EXPECT_EQ(b.payloadOf("OFFLINE_SCENE_CHAT"), "chatter_a;;hellothere");
    // A chat for an id this connection never proved is dropped.
    a.send("OFFLINE_SCENE_CHAT::" + lb->id + ";;chatter_b;;spoofed");
    // The reply is sent after the spoofed chat and must be the next one that a receives.
    b.send("OFFLINE_SCENE_CHAT::" + lb->id + ";;chatter_b;;reply");
    EXPECT_EQ(a.payloadOf("OFFLINE_SCENE_CHAT"), "chatter_b;;reply");
    // One silent wait covers two rules: the spoofed chat never reached b, and b does not get its
    // own reply back.
    EXPECT_FALSE(b.payloadOf("OFFLINE_SCENE_CHAT", 300ms));
    EXPECT_FALSE(hangar.payloadOf("OFFLINE_SCENE_CHAT", 300ms));
    // The race announcement on the account connection goes the same way.
    b.send("PL_MSGA_REQ::" + lb->id + ";;chatter_b;;Finished race on 1:02.30 in PUP;;");
    // The announcement arrives as an ordinary offline chat, without the empty field that ended the
    // request.
    EXPECT_EQ(a.payloadOf("OFFLINE_SCENE_CHAT"), "chatter_b;;Finished race on 1:02.30 in PUP");
}

class Scores : public BothStores {};

/// A friendly arena flight in `aircraft` begun now for the player logged in with `login`.
void flyFriendly(TestServer& s, TestClient& arena, const Login& login, const std::string& name,
                 const std::string& aircraft) {
    // The arena listens on a port of its own, so the player needs a second connection and must
    // prove its identity there again. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    ASSERT_TRUE(arena.connect(s.app().arenaPort(server::ArenaKind::Friendly)));
    auto res = arena.request("PL_REQ::" + login.auth(), "PL_RES");
    ASSERT_TRUE(res && net::fields(*res)[0] == "OK");
    arena.send("AC_UPD::" + login.id + ";;" + name + "|" + aircraft +
               "|ALPHA||;;0.0000|150.0000|0.0000;;1.0000|0.0000|0.0000|0.0000;;0.0000|0.0000|40.0000;;"
               "0.0000|0.0000|0.0000;;0.0|0.0|0.0|1.0;;1;;0;;");
    // The arena has taken the flight once a request behind it is answered.
    ASSERT_TRUE(arena.request("SCORES_REQ::" + login.id, "SCORES_RES"));
}

TEST_P(Scores, RaceTimesListBestFirst) {
    auto config = testConfig();
    // Lowers the course minimum to two seconds, so the times below can be a few seconds long and
    // the test need not wait for a real race.
    config.race1MinimumSeconds = 2;
    config.challenge1MinimumSeconds = 2;
    TestServer s(config);
    TestClient a(s.port()), b(s.port()), c(s.port()), arenaA, arenaB;
    auto la = s.registerAndLogin(a, "racer_a", "ra@example.com");
    auto lb = s.registerAndLogin(b, "racer_b", "rb@example.com");
    auto lc = s.registerAndLogin(c, "racer_c", "rc@example.com");
    ASSERT_TRUE(la && lb && lc);
    flyFriendly(s, arenaA, *la, "racer_a", "PUP_TRN");
    flyFriendly(s, arenaB, *lb, "racer_b", "PUP_TRN");
    // Racer c never flew in the friendly arena.
    struct Case {
        TestClient* client;
        const Login* login;
        const char* rest;
        const char* answer;
    };
    // The order matters, as the rows build on one another: racer_a first posts 3500 and then
    // improves to 2100, which is the time the list must show later. The refused rows must leave no
    // trace in it.
    const Case cases[] = {
        {&a, &*la, "RACE1;;PUP_TRN;;3500;;0:03.50", "OK;;RACE1;;0:03.50"},
        {&a, &*la, "RACE1;;PUP_TRN;;2100;;0:02.10", "OK;;RACE1;;0:02.10"},
        {&b, &*lb, "RACE1;;PUP_TRN;;2300;;<script>", "OK;;RACE1;;0:02.30"},
        {&b, &*lb, "RACE1;;PUP_TRN;;1999;;0:01.99", "FAILED;;Time below the course minimum."},
        {&b, &*lb, "RACE1;;PUP_TRN;;60000;;1:00.00",
         "FAILED;;No friendly arena flight of that length in that aircraft."},
        {&b, &*lb, "RACE1;;CAMEL;;2500;;0:02.50", "FAILED;;Aircraft not owned."},
        {&b, &*lb, "RACE9;;PUP_TRN;;2500;;0:02.50", "FAILED;;Unknown race."},
        {&b, &*lb, "RACE1;;PUP_TRN;;fast;;0:02.50", "FAILED;;Time not readable."},
        {&b, &*lb, "RACE1;;PUP_TRN;;2500", "FAILED;;Malformed time."},
        {&c, &*lc, "RACE1;;PUP_TRN;;2500;;0:02.50",
         "FAILED;;No friendly arena flight of that length in that aircraft."},
    };
    for (const Case& k : cases) {
        // Adds the request to a failure message, which otherwise would not say which row of the
        // table failed.
        SCOPED_TRACE(k.rest);
        // The server writes the time text from the milliseconds and does not echo the client's:
        // 2300 sent with "<script>" comes back as 0:02.30. 1999 is one millisecond under the
        // two-second minimum.
        EXPECT_EQ(k.client->request("PLAYER_RACE_SCORE_ADD_REQ::" + k.login->auth() + ";;" + k.rest,
                                    "PLAYER_RACE_SCORE_ADD_RES"),
                  k.answer);
    }
    auto r = a.request("PLAYER_RACE_SCORE_REQ::" + la->auth() + ";;RACE1;;PUP_TRN", "PLAYER_RACE_SCORE_RES");
    ASSERT_TRUE(r);
    auto f = net::fields(*r);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0], "OK");
    EXPECT_EQ(f[1], "RACE1");
    EXPECT_EQ(f[2], "0:02.10");
    // Rows end with a newline and columns with a tab. racer_a appears once, with 2100 and not
    // 3500, ahead of racer_b with 2300.
    EXPECT_EQ(f[3], "racer_a\tPUP_TRN\t0:02.10\nracer_b\tPUP_TRN\t0:02.30");
    EXPECT_EQ(f[4], f[3]);
    auto none = net::fields(
        b.request("PLAYER_RACE_SCORE_REQ::" + lb->auth() + ";;CHALLANGE1;;PUP_TRN", "PLAYER_RACE_SCORE_RES")
            .value());
    // A course without times still gives five fields, so a client can read them by position. The
    // own time is then "-" and the list is empty.
    ASSERT_EQ(none.size(), 5u);
    EXPECT_EQ(none[2], "-");
    EXPECT_EQ(none[3], "");

    // A flight that ended vouches for its time a while longer, then no more.
    arenaB.send("AC_RES::" + lb->id + ";;racer_b;;1;;1;;0;;0;;0;;");
    // The flight ends on the arena connection, while the time is posted on the account connection,
    // and nothing orders the two. Waiting for this answer makes sure the arena has handled AC_RES
    // first.
    ASSERT_TRUE(arenaB.request("SCORES_REQ::" + lb->id, "SCORES_RES"));
    EXPECT_EQ(b.request("PLAYER_RACE_SCORE_ADD_REQ::" + lb->auth() + ";;CHALLANGE1;;PUP_TRN;;2400;;0:02.40",
                        "PLAYER_RACE_SCORE_ADD_RES"),
              "OK;;CHALLANGE1;;0:02.40");
}

class Web : public BothStores {};

TEST_P(Web, PagesAreHtmlTablesWithEscapedTexts) {
    auto cfg = testConfig();
    // A newly registered pilot has to be able to found a squad, so the rank setting goes down to 1
    // and the account starts with more funds and gold.
    for (auto& g : cfg.gameSettings)
        if (g.key == "CreateSquadRank") g.value = "1";
    cfg.initialFunds = 5000;
    cfg.initialGold = 50;
    TestServer s(cfg);
    TestClient c(s.port());
    auto l = s.registerAndLogin(c, "web_pilot", "web@example.com");
    ASSERT_TRUE(l);
    // The squad name holds an ampersand and quotes, characters that HTML must escape, to be looked
    // for on the squad page.
    ASSERT_EQ(net::fields(
                  c.request("CREATE_SQUAD_REQ::" + l->auth() + ";;AMP;;Fish & \"Chips\"", "CREATE_SQUAD_RES")
                      .value())[0],
              "OK");

    std::string privacy = httpGet(s.webPort(), "/integritetspolicygeneral.html");
    // rfind with position 0 matches only at the very start, so this checks the status line and not
    // some later text.
    EXPECT_EQ(privacy.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(privacy.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    EXPECT_NE(privacy.find("privacy"), std::string::npos);

    // The query string must not keep the server from finding the page.
    std::string scores = httpGet(s.webPort(), "/scores?x=1");
    EXPECT_EQ(scores.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(scores.find("<td>web_pilot</td><td>AMP</td>"), std::string::npos);

    std::string squad = httpGet(s.webPort(), "/squad");
    EXPECT_NE(squad.find("<td>Fish &amp; &quot;Chips&quot;</td>"), std::string::npos);
    // Looks for the raw name as well, because a page could hold the escaped text in one place and
    // the unescaped one in another.
    EXPECT_EQ(squad.find("Fish & \"Chips\""), std::string::npos);

    // A path outside the known pages gives 404, even where a file of that name exists on the
    // machine.
    EXPECT_EQ(httpGet(s.webPort(), "/etc/passwd").rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(httpGet(s.webPort(), "/scores", "POST").rfind("HTTP/1.1 405", 0), 0u);
    // HEAD answers with the status of a GET but without the body, so no table may follow.
    std::string head = httpGet(s.webPort(), "/squad", "HEAD");
    EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(head.find("<table>"), std::string::npos);
}

// Each suite needs its own instantiation, or its TEST_P cases would not run.
VELKOR_BOTH_STORES(Relay);
VELKOR_BOTH_STORES(Scores);
VELKOR_BOTH_STORES(Web);

} // namespace
} // namespace servertest

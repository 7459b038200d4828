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
    for (auto [c, l] : {std::pair{&a, &*la}, std::pair{&b, &*lb}}) {
        ASSERT_EQ(net::fields(c->request("PL_REQ::" + l->auth(), "PL_RES").value())[0], "OK");
        c->send("OFFLINE_SCENE_MSG::" + l->auth() + ";;TARGET_DRONES;;PLAYER_NAME;;whatever");
    }
    ASSERT_EQ(net::fields(hangar.request("PL_REQ::" + lh->auth(), "PL_RES").value())[0], "OK");
    // The claimed name is not used; separators inside the text are removed.
    a.send("OFFLINE_SCENE_CHAT::" + la->id + ";;impostor;;hello;;there");
    EXPECT_EQ(b.payloadOf("OFFLINE_SCENE_CHAT"), "chatter_a;;hellothere");
    // A chat for an id this connection never proved is dropped.
    a.send("OFFLINE_SCENE_CHAT::" + lb->id + ";;chatter_b;;spoofed");
    b.send("OFFLINE_SCENE_CHAT::" + lb->id + ";;chatter_b;;reply");
    EXPECT_EQ(a.payloadOf("OFFLINE_SCENE_CHAT"), "chatter_b;;reply");
    EXPECT_FALSE(b.payloadOf("OFFLINE_SCENE_CHAT", 300ms));
    EXPECT_FALSE(hangar.payloadOf("OFFLINE_SCENE_CHAT", 300ms));
    // The race announcement on the account connection goes the same way.
    b.send("PL_MSGA_REQ::" + lb->id + ";;chatter_b;;Finished race on 1:02.30 in PUP;;");
    EXPECT_EQ(a.payloadOf("OFFLINE_SCENE_CHAT"), "chatter_b;;Finished race on 1:02.30 in PUP");
}

class Scores : public BothStores {};

TEST_P(Scores, RaceTimesListBestFirst) {
    TestServer s;
    TestClient a(s.port()), b(s.port());
    auto la = s.registerAndLogin(a, "racer_a", "ra@example.com");
    auto lb = s.registerAndLogin(b, "racer_b", "rb@example.com");
    ASSERT_TRUE(la && lb);
    a.send("PLAYER_RACE_SCORE_ADD_REQ::" + la->auth() + ";;RACE1;;PUP_TRN;;65000;;1:05.00");
    a.send("PLAYER_RACE_SCORE_ADD_REQ::" + la->auth() + ";;RACE1;;PUP_TRN;;61000;;1:01.00");
    b.send("PLAYER_RACE_SCORE_ADD_REQ::" + lb->auth() + ";;RACE1;;PUP_TRN;;63000;;<script>");
    b.send("PLAYER_RACE_SCORE_ADD_REQ::" + lb->auth() + ";;RACE1;;CAMEL;;50000;;0:50.00"); // not owned
    b.send("PLAYER_RACE_SCORE_ADD_REQ::" + lb->auth() + ";;RACE9;;PUP_TRN;;1000;;0:01.00");
    // The additions have no answer; a round trip on b makes sure they were handled.
    ASSERT_TRUE(b.request("PLAYER_LOG_REQ::" + lb->auth(), "PLAYER_LOG_RES"));
    auto r = a.request("PLAYER_RACE_SCORE_REQ::" + la->auth() + ";;RACE1;;PUP_TRN", "PLAYER_RACE_SCORE_RES");
    ASSERT_TRUE(r);
    auto f = net::fields(*r);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0], "OK");
    EXPECT_EQ(f[1], "RACE1");
    EXPECT_EQ(f[2], "1:01.00");
    EXPECT_EQ(f[3], "racer_a\tPUP_TRN\t1:01.00\nracer_b\tPUP_TRN\t1:03.00");
    EXPECT_EQ(f[4], f[3]);
    auto none = net::fields(
        b.request("PLAYER_RACE_SCORE_REQ::" + lb->auth() + ";;CHALLANGE1;;PUP_TRN", "PLAYER_RACE_SCORE_RES")
            .value());
    ASSERT_EQ(none.size(), 5u);
    EXPECT_EQ(none[2], "-");
    EXPECT_EQ(none[3], "");
}

class Web : public BothStores {};

TEST_P(Web, PagesAreHtmlTablesWithEscapedTexts) {
    auto cfg = testConfig();
    for (auto& g : cfg.gameSettings)
        if (g.key == "CreateSquadRank") g.value = "1";
    cfg.initialFunds = 5000;
    cfg.initialGold = 50;
    TestServer s(cfg);
    TestClient c(s.port());
    auto l = s.registerAndLogin(c, "web_pilot", "web@example.com");
    ASSERT_TRUE(l);
    ASSERT_EQ(net::fields(
                  c.request("CREATE_SQUAD_REQ::" + l->auth() + ";;AMP;;Fish & \"Chips\"", "CREATE_SQUAD_RES")
                      .value())[0],
              "OK");

    std::string privacy = httpGet(s.webPort(), "/integritetspolicygeneral.html");
    EXPECT_EQ(privacy.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(privacy.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
    EXPECT_NE(privacy.find("privacy"), std::string::npos);

    std::string scores = httpGet(s.webPort(), "/scores?x=1");
    EXPECT_EQ(scores.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(scores.find("<td>web_pilot</td><td>AMP</td>"), std::string::npos);

    std::string squad = httpGet(s.webPort(), "/squad");
    EXPECT_NE(squad.find("<td>Fish &amp; &quot;Chips&quot;</td>"), std::string::npos);
    EXPECT_EQ(squad.find("Fish & \"Chips\""), std::string::npos);

    EXPECT_EQ(httpGet(s.webPort(), "/etc/passwd").rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(httpGet(s.webPort(), "/scores", "POST").rfind("HTTP/1.1 405", 0), 0u);
    std::string head = httpGet(s.webPort(), "/squad", "HEAD");
    EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(head.find("<table>"), std::string::npos);
}

VELKOR_BOTH_STORES(Relay);
VELKOR_BOTH_STORES(Scores);
VELKOR_BOTH_STORES(Web);

} // namespace
} // namespace servertest

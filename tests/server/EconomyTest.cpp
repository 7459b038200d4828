// Purchases, upgrades, services, rewards and every absolute inventory update, including the refusals
// a modified client would run into.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <gtest/gtest.h>

namespace servertest {
namespace {

class Economy : public BothStores {
protected:
    static server::AccountConfig config() {
        auto c = testConfig();
        c.initialFunds = 10000;
        c.initialGold = 100;
        return c;
    }
    void SetUp() override {
        ASSERT_TRUE(s.ok()) << s.error();
        auto l = s.registerAndLogin(c, "econ_pilot", "econ@example.com");
        ASSERT_TRUE(l);
        login = *l;
    }
    std::string update(const std::string& sectionKeyValue) {
        auto r = c.request("PLAYER_SETTINGS_UPDATE_REQ::" + login.auth() + ";;" + sectionKeyValue,
                           "PLAYER_SETTINGS_UPDATE_RES");
        return r ? net::fields(*r)[0] : "NO ANSWER";
    }
    /// The value of a section;;key line of the settings text, or "<absent>".
    std::string value(const std::string& sectionKey) {
        auto text = c.request("PLAYER_SETTINGS_REQ::" + login.auth(), "PLAYER_SETTINGS_RES").value_or("");
        for (const std::string& line : net::split(text, "\n"))
            if (line.rfind(sectionKey + ";;", 0) == 0) return line.substr(sectionKey.size() + 2);
        return "<absent>";
    }
    std::int64_t inventory(const std::string& key) { return std::stoll(value("Player;;" + key)); }
    std::string purchase(const std::string& tag) {
        return c.request("AC_PURCHASE_REQ::" + login.auth() + ";;" + tag, "AC_PURCHASE_RES")
            .value_or("NO ANSWER");
    }
    std::string upgrade(const std::string& rest) {
        return c.request("AC_UPGRADE_REQ::" + login.auth() + ";;" + rest, "AC_UPGRADE_RES")
            .value_or("NO ANSWER");
    }
    void flight(const std::string& scene, const std::string& aircraft, int minutes, const std::string& air,
                const std::string& dmg, int airKills, int groundKills) {
        s.advance(std::chrono::minutes(minutes));
        c.send("PLAYER_MISSIONLOG_ADD_REQ::" + login.auth() + ";;" + scene + ";;" + aircraft + ";;" +
               std::to_string(minutes) + ";;" + air + ";;" + dmg + ";;0;;" + std::to_string(airKills) + ";;" +
               std::to_string(groundKills));
        // The report has no answer; a round trip makes sure it was handled before the clock moves on.
        c.request("PLAYER_LOG_REQ::" + login.auth(), "PLAYER_LOG_RES");
    }

    TestServer s{config()};
    TestClient c{s.port()};
    Login login;
};

TEST_P(Economy, PurchasesArePricedByClassAndRefusedWhenOwnedOrShort) {
    EXPECT_EQ(purchase("PUP"), "OK;;PUP"); // Mid: class 2
    EXPECT_EQ(inventory("Funds"), 9000);
    EXPECT_EQ(inventory("Gold"), 95);
    EXPECT_EQ(value("Aircraft;;PUP"), "1|1|1");
    EXPECT_EQ(purchase("FOKE"), "OK;;FOKE"); // Early: class 1
    EXPECT_EQ(inventory("Funds"), 7000);
    EXPECT_EQ(purchase("CAMEL"), "OK;;CAMEL"); // Late: class 3
    EXPECT_EQ(inventory("Funds"), 3000);
    EXPECT_EQ(inventory("Gold"), 65);

    EXPECT_EQ(purchase("PUP"), "FAILED;;You already own this aircraft.");
    EXPECT_EQ(purchase("PUP_TRN"), "FAILED;;You already own this aircraft.");
    EXPECT_EQ(purchase("SPITFIRE"), "FAILED;;Unknown aircraft.");
    EXPECT_EQ(purchase("SE5A"), "FAILED;;Not enough funds.");
    EXPECT_EQ(inventory("Funds"), 3000);
    EXPECT_EQ(value("Aircraft;;SE5A"), "<absent>");
    // The bought aircraft may become current; an unowned one may not.
    EXPECT_EQ(update("Current;;Aircraft;;CAMEL"), "OK");
    EXPECT_EQ(update("Current;;Aircraft;;SE5A"), "FAILED");
    EXPECT_EQ(value("Current;;Aircraft"), "CAMEL");
}

TEST_P(Economy, UpgradesGoOneLevelAtATimeUpToThree) {
    EXPECT_EQ(upgrade("PUP_TRN;;ENGINE;;2;;500;;2"), "OK");
    EXPECT_EQ(value("Aircraft;;PUP_TRN"), "2|1|1");
    EXPECT_EQ(inventory("Funds"), 9500);
    EXPECT_EQ(inventory("Gold"), 98);
    EXPECT_EQ(upgrade("PUP_TRN;;ENGINE;;3;;1000;;5"), "OK");
    EXPECT_EQ(upgrade("PUP_TRN;;ENGINE;;4;;1000;;5"),
              "FAILED;;This upgrade is already at its highest level.");
    EXPECT_EQ(upgrade("PUP_TRN;;FUEL;;3;;600;;3"), "FAILED;;This upgrade level is not available.");
    EXPECT_EQ(upgrade("PUP_TRN;;GUNS;;2;;1;;0"),
              "FAILED;;The price has changed. Please look at the new price and try again.");
    EXPECT_EQ(upgrade("CAMEL;;GUNS;;2;;400;;2"), "FAILED;;You do not own this aircraft.");
    EXPECT_EQ(upgrade("PUP_TRN;;WINGS;;2;;400;;2"), "FAILED;;Unknown upgrade.");
    EXPECT_EQ(upgrade("PUP_TRN;;GUNS;;2;;400;;2"), "OK");
    EXPECT_EQ(upgrade("PUP_TRN;;GUNS;;3;;800;;4"), "OK");
    EXPECT_EQ(value("Aircraft;;PUP_TRN"), "3|1|3");
    EXPECT_EQ(inventory("Funds"), 10000 - 500 - 1000 - 400 - 800);
    EXPECT_EQ(inventory("Gold"), 100 - 2 - 5 - 2 - 4);
}

TEST_P(Economy, UpgradeRefusedForLackOfGold) {
    TestClient poor(s.port());
    auto l = s.registerAndLogin(poor, "poor_pilot", "poor@example.com");
    ASSERT_TRUE(l);
    // Spend the gold down through fuel purchases (5 fuel for 2 gold each).
    for (int i = 0; i < 50; ++i)
        poor.request("PLAYER_SETTINGS_UPDATE_REQ::" + l->auth() + ";;Player;;Fuel;;" +
                         std::to_string(15 + 5 * i),
                     "PLAYER_SETTINGS_UPDATE_RES");
    EXPECT_EQ(poor.request("AC_UPGRADE_REQ::" + l->auth() + ";;PUP_TRN;;ENGINE;;2;;500;;2", "AC_UPGRADE_RES"),
              "FAILED;;Not enough gold.");
    EXPECT_EQ(poor.request("AC_PURCHASE_REQ::" + l->auth() + ";;PUP", "AC_PURCHASE_RES"),
              "FAILED;;Not enough gold.");
}

TEST_P(Economy, ServiceResetsEngineMinutesAtTheTablePrice) {
    EXPECT_EQ(upgrade("PUP_TRN;;SERVICE;;0;;0;;1"), "FAILED;;No maintenance needed.");
    flight("TARGET_DRONES", "PUP_TRN", 200, "AIRBOURNE", "NONE", 0, 0);
    flight("TARGET_DRONES", "PUP_TRN", 200, "AIRBOURNE", "NONE", 0, 0);
    EXPECT_EQ(value("EngineMinutes;;PUP_TRN"), "400");
    EXPECT_EQ(upgrade("PUP_TRN;;SERVICE;;0;;0;;12"),
              "FAILED;;The price has changed. Please look at the new price and try again.");
    EXPECT_EQ(upgrade("PUP_TRN;;SERVICE;;0;;0;;1"), "OK");
    EXPECT_EQ(value("EngineMinutes;;PUP_TRN"), "0");
    EXPECT_EQ(inventory("Gold"), 99);
}

TEST_P(Economy, FlightRewardsFollowTheHangarFormulaAndAreBoundedByTheServer) {
    std::int64_t funds = inventory("Funds"), fuel = inventory("Fuel");
    // Practice at the normal level: 3 kills × 15 funds, no fuel.
    flight("TARGET_DRONES", "PUP_TRN", 10, "AIRBOURNE", "NONE", 3, 0);
    EXPECT_EQ(update("Player;;Fuel;;" + std::to_string(fuel + 1)), "FAILED");
    EXPECT_EQ(update("Player;;Funds;;" + std::to_string(funds + 46)), "FAILED");
    EXPECT_EQ(update("Player;;Funds;;" + std::to_string(funds + 45)), "OK");
    EXPECT_EQ(update("Player;;Funds;;" + std::to_string(funds + 90)), "FAILED");
    funds += 45;
    EXPECT_EQ(inventory("Funds"), funds);
    // Kills beyond what a flight of that length allows are not paid.
    flight("TARGET_DRONES", "PUP_TRN", 1, "AIRBOURNE", "NONE", 500, 0);
    EXPECT_EQ(update("Player;;Funds;;" + std::to_string(funds + 500 * 15)), "FAILED");
    EXPECT_EQ(update("Player;;Funds;;" + std::to_string(funds + 45)), "OK");
    funds += 45;
    // An arena flight: the server knows of no kills, so the claimed ones earn nothing; the landing pays fuel.
    flight("Furball", "PUP_TRN", 20, "ONGROUND", "NONE", 4, 2);
    EXPECT_EQ(update("Player;;Funds;;" + std::to_string(funds + 4 * 55 + 2 * 45)), "FAILED");
    EXPECT_EQ(update("Player;;Fuel;;" + std::to_string(fuel + 2)), "FAILED");
    EXPECT_EQ(update("Player;;Fuel;;" + std::to_string(fuel + 1)), "OK");
    EXPECT_EQ(update("Player;;Fuel;;" + std::to_string(fuel + 2)), "FAILED");
    EXPECT_EQ(inventory("Funds"), funds);
    EXPECT_EQ(inventory("Fuel"), fuel + 1);
    // Score and rank follow the credited kills only: 6 practice kills, 10 points each.
    auto log = net::fields(c.request("PLAYER_LOG_REQ::" + login.auth(), "PLAYER_LOG_RES").value());
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], "OK");
    ASSERT_EQ(log[1].size(), 10u); // the account's start, yyyy-MM-dd
    EXPECT_EQ(log[1][4], '-');
    EXPECT_EQ(log[1][7], '-');
    EXPECT_EQ(log[2], "3");  // missions
    EXPECT_EQ(log[3], "31"); // minutes
    EXPECT_EQ(log[4], "60"); // score
    EXPECT_EQ(log[5], "1");  // rank
    EXPECT_EQ(log[6], "6");  // air kills
    EXPECT_EQ(log[7], "0");  // ground kills
}

TEST_P(Economy, ExchangesChargeTheOtherSideWhicheverValueArrivesFirst) {
    // Fuel for gold: the hangar stores fuel, then gold.
    EXPECT_EQ(update("Player;;Fuel;;15"), "OK");
    EXPECT_EQ(inventory("Gold"), 98);
    EXPECT_EQ(update("Player;;Gold;;98"), "OK");
    EXPECT_EQ(inventory("Gold"), 98);
    // The other order works as one operation too.
    EXPECT_EQ(update("Player;;Gold;;96"), "OK");
    EXPECT_EQ(inventory("Fuel"), 20);
    // Funds to gold: funds first, then gold.
    EXPECT_EQ(update("Player;;Funds;;9800"), "OK");
    EXPECT_EQ(inventory("Gold"), 97);
    EXPECT_EQ(update("Player;;Gold;;97"), "OK");
    EXPECT_EQ(update("Player;;Gold;;98"), "OK");
    EXPECT_EQ(inventory("Funds"), 9600);
}

TEST_P(Economy, UnexplainedAbsoluteValuesAreRefusedAndTheValueStays) {
    const char* cheats[] = {"Player;;Gold;;1000",   "Player;;Funds;;999999", "Player;;Fuel;;75",
                            "Player;;Funds;;50000", "Player;;Rank;;10",      "Player;;Gold;;-5",
                            "Player;;Fuel;;abc",    "Player;;Funds;;10150",  "Player;;Gold;;103",
                            "Player;;Fuel;;12"};
    for (const char* cheat : cheats) EXPECT_EQ(update(cheat), "FAILED") << cheat;
    EXPECT_EQ(inventory("Gold"), 100);
    EXPECT_EQ(inventory("Funds"), 10000);
    EXPECT_EQ(inventory("Fuel"), 10);
    EXPECT_EQ(inventory("Rank"), 1);
    EXPECT_EQ(update("Player;;Rank;;1"), "OK");
}

TEST_P(Economy, ChargeRefundAndAdvertRefill) {
    EXPECT_EQ(update("Player;;Fuel;;9"), "OK");  // the briefing's charge
    EXPECT_EQ(update("Player;;Fuel;;10"), "OK"); // a flight under 10 s refunds it
    EXPECT_EQ(update("Player;;Fuel;;11"), "FAILED");
    for (int f = 9; f >= 0; --f) EXPECT_EQ(update("Player;;Fuel;;" + std::to_string(f)), "OK");
    EXPECT_EQ(update("Player;;Fuel;;4"), "FAILED");
    s.advance(std::chrono::hours(1));
    EXPECT_EQ(update("Player;;Fuel;;9"), "OK"); // the team furball advert
    EXPECT_EQ(update("Player;;Fuel;;1"), "FAILED");
    EXPECT_EQ(inventory("Fuel"), 9);
}

TEST_P(Economy, LessonsAndChallengesPayOnceAndCannotBeTakenBack) {
    EXPECT_EQ(update("Player;;FlightSchool;;1|"), "OK");
    EXPECT_EQ(inventory("Gold"), 102);
    EXPECT_EQ(update("Player;;Gold;;102"), "OK"); // the client's own store of the reward
    EXPECT_EQ(update("Player;;FlightSchool;;1|"), "OK");
    EXPECT_EQ(update("Player;;FlightSchool;;1|2|"), "OK");
    EXPECT_EQ(inventory("Gold"), 104);
    EXPECT_EQ(update("Player;;FlightSchool;;"), "FAILED");
    EXPECT_EQ(update("Player;;FlightSchool;;1|2|x"), "FAILED");
    EXPECT_EQ(value("Player;;FlightSchool"), "1|2|");
    EXPECT_EQ(update("Player;;Funds;;10150"), "FAILED"); // no challenge done yet
    EXPECT_EQ(update("Player;;Challanges;;1|"), "OK");
    EXPECT_EQ(inventory("Gold"), 107);
    s.advance(std::chrono::minutes(20));
    EXPECT_EQ(update("Player;;Funds;;10150"), "OK"); // flown again
    EXPECT_EQ(update("Player;;Funds;;10300"), "FAILED");
}

class EconomyAdmin : public BothStores {};

TEST_P(EconomyAdmin, TheHiddenGrantWorksOnlyForConfiguredNames) {
    TestServer s;
    TestClient admin(s.port()), player(s.port());
    auto la = s.registerAndLogin(admin, "qlmx581", "q1@example.com");
    auto lp = s.registerAndLogin(player, "qlmx584", "q4@example.com");
    ASSERT_TRUE(la && lp);
    for (const char* kv : {"Player;;Fuel;;75", "Player;;Funds;;50000", "Player;;Gold;;1000"}) {
        EXPECT_EQ(admin.request("PLAYER_SETTINGS_UPDATE_REQ::" + la->auth() + ";;" + kv,
                                "PLAYER_SETTINGS_UPDATE_RES"),
                  "OK");
        EXPECT_EQ(net::fields(player
                                  .request("PLAYER_SETTINGS_UPDATE_REQ::" + lp->auth() + ";;" + kv,
                                           "PLAYER_SETTINGS_UPDATE_RES")
                                  .value())[0],
                  "FAILED");
    }
    auto a = s.onIo([&] { return *s.store().accountByName("qlmx581"); });
    EXPECT_EQ(a.fuel, 75);
    EXPECT_EQ(a.funds, 50000);
    EXPECT_EQ(a.gold, 1000);
    EXPECT_EQ(s.onIo([&] { return s.store().accountByName("qlmx584")->gold; }), 5);
}

VELKOR_BOTH_STORES(Economy);
VELKOR_BOTH_STORES(EconomyAdmin);

} // namespace
} // namespace servertest

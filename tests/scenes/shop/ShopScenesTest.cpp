// The selection, purchase and workshop scenes against the real server on loopback: every purchase,
// upgrade and service decided and charged by the server, the scene re-reading the settings after it,
// refusals that show the server's figures, and requests whose log lines never show the token.
#include "engine/render/Light.hpp"
#include "engine/ui/UiButton.hpp"
#include "scenes/shop/VkPurchaseAircraftSceneController.hpp"
#include "scenes/shop/VkSelectAircraftSceneController.hpp"
#include "scenes/shop/VkUpgradeSceneController.hpp"
#include "scenes/support/HeadlessSceneTest.hpp"
#include "world/VkEnvironmentController.hpp"

namespace {

using MenuSceneTest = scenetest::HeadlessSceneTest;

// Goes through onIo to reach the store, as the other helpers here do, instead of touching it
// straight from the test body. An unknown name gives an empty optional.
std::optional<server::Account> account(servertest::TestServer& s, const std::string& name) {
    return s.onIo([&] { return s.store().accountByName(name); });
}

// The account must exist, because the lookup is dereferenced without a check.
std::vector<server::OwnedAircraft> hangar(servertest::TestServer& s, const std::string& name) {
    return s.onIo([&] { return s.store().aircraft(s.store().accountByName(name)->id); });
}

// Empty when the hangar lacks the tag, which lets a test assert that a refused purchase added
// nothing.
std::optional<server::OwnedAircraft> owned(servertest::TestServer& s, const std::string& name,
                                           const std::string& tag) {
    for (const auto& a : hangar(s, name))
        if (a.tag == tag) return a;
    return std::nullopt;
}

// Changes the store behind the client's back, so the client keeps its old figures until it reads
// the settings again. A failed ASSERT leaves only this helper, not the calling test.
void setInventory(servertest::TestServer& s, const std::string& name, server::InventoryField f,
                  std::int64_t v) {
    ASSERT_TRUE(s.onIo([&] { return s.store().setInventory(s.store().accountByName(name)->id, f, v); }));
}

// Puts the aircraft into exactly the given state whether or not it is owned yet, so a test can
// call it again for the same tag.
void setOwned(servertest::TestServer& s, const std::string& name, const server::OwnedAircraft& a) {
    ASSERT_TRUE(s.onIo([&] {
        const auto id = s.store().accountByName(name)->id;
        for (const auto& o : s.store().aircraft(id))
            if (o.tag == a.tag) return s.store().updateAircraft(id, a);
        // addAircraft takes only the tag, so the levels and minutes need the second call.
        return s.store().addAircraft(id, a.tag) && s.store().updateAircraft(id, a);
    }));
}

/// Every logged line is free of the session token.
void expectNoToken(const engine::LogCapture& log, const std::string& token) {
    // An empty token would be "found" at position 0 of every line, and the loop would then blame
    // lines that are fine.
    ASSERT_FALSE(token.empty());
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

// No server is started: the address options point at loopback port 1, and only the sky of each
// scene is examined.
TEST_F(MenuSceneTest, TheStandScenesHaveTheHangarsSkyWithTheirOwnCloudLayers) {
    engine::Application::setOption("server", "127.0.0.1");
    engine::Application::setOption("base-port", "1");
    struct Case {
        const char* scene;
        VkCloudLayerRanges high; // the low layer is the same everywhere
    };
    const Case cases[] = {{"HangarScene", {150, 250, 150, 500}},
                          {"PurchaseAircraftScene", {300, 400, 15, 30}},
                          {"UpgradeScene", {300, 400, 15, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // The clock goes on from the scene before, here 14:20.
        VkSessionState::currentTimeMinutes = 14 * 60 + 20;
        ASSERT_TRUE(engine_->loadScene(c.scene));
        // The high layer needs time to fill before its groups are counted below.
        tick(300);
        auto* env = scene().findObjectOfType<VkEnvironmentController>();
        ASSERT_NE(env, nullptr);
        engine::GameObject* sun = scene().find("Directional Light");
        ASSERT_NE(sun, nullptr);
        ASSERT_EQ(env->sunLight, sun->getComponent<engine::Light>());
        // The clock still reads 860 minutes after 300 ticks, so the scene neither reset it on
        // loading nor let it run on.
        EXPECT_EQ(VkSessionState::currentTimeMinutes, 14 * 60 + 20);
        // The sun stands where the clock puts it, with the day's light.
        const engine::Vec2 angles = env->sunAngles(env->timeOfDay());
        // The expected direction is the forward axis turned by the sun's two angles. A dot product
        // above 0.9999 allows a difference of under one degree.
        const engine::Vec3 expected =
            engine::eulerToQuat(engine::Vec3(angles.x, angles.y, 0.0f)) * engine::Vec3(0, 0, 1);
        EXPECT_GT(glm::dot(sun->transform().forward(), expected), 0.9999f);
        // The interpolator is asked in minutes of the day, here 860.
        EXPECT_FLOAT_EQ(env->sunLight->intensity,
                        env->directionalIntensityInterpolator.calculate(14.0f * 60.0f + 20.0f));
        // The clouds: the corners round the stand, the low layer's range inside the square the
        // generator skips, the high one filling with groups at its height.
        engine::GameObject* stand = scene().find("SpawnPosition");
        ASSERT_NE(stand, nullptr);
        // The upper left corner lies 1000 units from the stand in x, so the cloud area follows the
        // stand and not the world's origin.
        EXPECT_FLOAT_EQ(env->sceneUL.x, stand->transform().position().x - 1000.0f);
        EXPECT_GE(env->cloudheight1, 90.0f);
        EXPECT_LT(env->cloudheight1, 110.0f);
        // The height and the cover are drawn from half-open ranges: the lower bound may occur, the
        // upper may not.
        EXPECT_GE(env->cloudheight2, static_cast<float>(c.high.heightFrom));
        EXPECT_LT(env->cloudheight2, static_cast<float>(c.high.heightTo));
        EXPECT_GE(env->cloudCover2, c.high.coverFrom);
        EXPECT_LT(env->cloudCover2, c.high.coverTo);
        EXPECT_TRUE(env->cloudGroups1.empty());
        EXPECT_GE(env->cloudGroups2.size(), 10u);
        for (const auto& g : env->cloudGroups2) {
            ASSERT_NE(g.get(), nullptr);
            EXPECT_FLOAT_EQ(g->transform().position().y, env->cloudheight2);
        }
    }
}

using Purchase = VkPurchaseAircraftSceneController;

// Walks the whole path of a purchase: browsing, question, answer, the server's charge, the
// settings read back and the return to the hangar.
TEST_F(MenuSceneTest, PurchaseBrowsesTheUnownedTypesInTheFixedOrderAndBuysTheOneOnTheStand) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    const auto login = logIn(server, "buyer");
    setOwned(server, "buyer", {"PUP"});
    // The PUP was added directly in the store, so the settings have to be read again before the
    // scene builds its list; otherwise the PUP would still be on sale.
    refreshSettings(login);
    // Opened before the scene, so that the lines logged while it connects are searched for the
    // token too.
    engine::LogCapture log;
    Purchase& c = open<Purchase>("PurchaseAircraftScene");
    ASSERT_EQ(c.availableAircraftList,
              (std::vector<std::string>{"FOKE", "DH2", "ALBD3", "SE5A", "FOKD7", "CAMEL", "FOKDR1"}));
    tick();
    EXPECT_EQ(c.currentAvailableAircraft, "FOKE");
    EXPECT_EQ(text("CurrentAircraftInfo"), "Fokker Eindekker III");
    EXPECT_EQ(text("CurrentAircraftCost"), "2000 funds 10 gold"); // an early war type
    // "prev" at the first does nothing; "next" seven times ends at the last and stays there.
    c.OnMessage("prev");
    tick(2);
    EXPECT_EQ(c.currentAvailableAircraft, "FOKE");
    // Seven types have the indices 0 to 6: six steps reach FOKDR1 and the remaining two must leave
    // it there.
    for (int i = 0; i < 8; ++i) {
        c.OnMessage("next");
        tick();
    }
    EXPECT_EQ(c.currentAvailableAircraft, "FOKDR1");
    // Four steps back from index 6 lead to index 2, the ALBD3.
    for (int i = 0; i < 4; ++i) {
        c.OnMessage("prev");
        tick();
    }
    EXPECT_EQ(c.currentAvailableAircraft, "ALBD3");
    EXPECT_EQ(text("CurrentAircraftCost"), "1000 funds 5 gold"); // mid war
    // Only the aircraft on the stand stands there; the others are parked out of view.
    EXPECT_EQ(c.currentAircraft->transform().position(), c.spawnPosition->transform().position());
    EXPECT_NE(c.avalableAircrafts["FOKE"]->transform().position(), c.spawnPosition->transform().position());

    // Browsing did not wait for the server, but the purchase has to be sent over an authenticated
    // connection.
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    c.OnMessage("purchase");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Purchase Aircraft"));
    EXPECT_EQ(dialogText(c.vkDialogController),
              "Ok are you sure you wan't to purchase the Albatross D3 !\nPrice: 1000 funds 5 gold");
    tap("RightButton"); // YES
    // The question and the congratulation share one title, so only the start of the text tells
    // that the answer has come. Waiting for the title alone would be satisfied by the question.
    ASSERT_TRUE(runUntil([&] {
        return dialogTitled(c.vkDialogController, "Purchase Aircraft") &&
               dialogText(c.vkDialogController).rfind("Congratulations", 0) == 0;
    }));
    EXPECT_EQ(dialogText(c.vkDialogController), "Congratulations to your new Albatross D3 aircraft!");
    const auto a = account(server, "buyer");
    EXPECT_TRUE(owned(server, "buyer", "ALBD3"));
    EXPECT_EQ(a->currentAircraft, "ALBD3");
    // The account starts with 50000 funds and 500 gold, and the mid war price is taken off both.
    EXPECT_EQ(a->funds, 50000 - 1000);
    EXPECT_EQ(a->gold, 500 - 5);
    // The client's figures are the server's, read back after the purchase.
    EXPECT_EQ(VkPlayerSettings::Funds, 49000);
    EXPECT_EQ(VkPlayerSettings::CurrentAircraft, "ALBD3");
    tap("CenterButton"); // OK: back to the hangar
    ASSERT_TRUE(runUntil([&] { return sceneName() == "HangarScene"; }));
    expectNoToken(log, login.token);
}

// The client lets the request go because its own figures are out of date, so the refusal has to
// come from the server.
TEST_F(MenuSceneTest, ARefusedPurchaseShowsTheServersReasonAndFiguresWithoutSuccess) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    const auto login = logIn(server, "poor");
    Purchase& c = open<Purchase>("PurchaseAircraftScene");
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    // The money went elsewhere since the log-in: the client still believes it has 50000.
    setInventory(server, "poor", server::InventoryField::Funds, 150);
    EXPECT_EQ(text("PlayerStats").rfind("Funds: 50000 ", 0), 0u) << text("PlayerStats");
    c.OnMessage("purchase");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Purchase Aircraft"));
    // Confirms the question; the early war price of 2000 funds is far above the 150 left in the
    // store.
    tap("RightButton");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Purchase Aircraft failed"));
    EXPECT_EQ(dialogText(c.vkDialogController), "Not enough funds.");
    // The new figures arrive by a separate reply after the refusal, hence a second wait.
    ASSERT_TRUE(runUntil([&] { return text("PlayerStats").rfind("Funds: 150 ", 0) == 0; }))
        << text("PlayerStats");
    // Gives a late success message time to appear before the test asserts that the failure is
    // still on show.
    settle();
    EXPECT_TRUE(dialogTitled(c.vkDialogController, "Purchase Aircraft failed"));
    EXPECT_EQ(c.dialog_result, "");
    EXPECT_FALSE(owned(server, "poor", "PUP"));
    tap("CenterButton");
    // OK after a failure keeps the player in the shop, whereas OK after a success leads to the
    // hangar.
    tick(3);
    EXPECT_EQ(sceneName(), "PurchaseAircraftScene");
    (void)login;
}

TEST_F(MenuSceneTest, APlayerOwningEveryTypeIsAskedButNothingIsSent) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    const auto login = logIn(server, "collector");
    // Runs over the same table the shop takes its order from, so a type added there is owned here
    // as well.
    for (const char* t : vkshop::TYPE_ORDER) setOwned(server, "collector", {t});
    refreshSettings(login);
    Purchase& c = open<Purchase>("PurchaseAircraftScene");
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    EXPECT_TRUE(c.availableAircraftList.empty());
    EXPECT_EQ(text("CurrentAircraftCost"), "No available aircrafts");
    engine::LogCapture log;
    c.OnMessage("purchase");
    // Checked without waiting: the dialog must already be open when OnMessage returns.
    ASSERT_TRUE(dialogTitled(c.vkDialogController, "Purchase Aircraft"));
    tap("RightButton");
    // A request sent late would otherwise escape the count of zero below.
    settle();
    EXPECT_EQ(log.count("AC_PURCHASE_REQ"), 0);
    EXPECT_FALSE(c.vkDialogController->isOpen());
}

// Button "bN" stands for entry N-1 of the aircraft list; with three aircraft, b1 to b3 are valid
// and b5 has to be ignored.
TEST_F(MenuSceneTest, SelectionStoresTheChosenAircraftAndIgnoresButtonsBeyondTheList) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    const auto login = logIn(server, "chooser");
    setOwned(server, "chooser", {"CAMEL"});
    setOwned(server, "chooser", {"SE5A"});
    refreshSettings(login);
    // The trainer the account starts with, plus the two added above.
    ASSERT_EQ(VkPlayerSettings::AircraftList.size(), 3u);
    auto& c = open<VkSelectAircraftSceneController>("SelectAircraftScene");
    EXPECT_EQ(text("SelectedAircraft"), "Selected Aircraft: PUP_TRN");
    // Index 3 is the fourth button, the first one without an aircraft.
    EXPECT_FALSE(c.buttons[3]->interactable);
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    EXPECT_EQ(text("StatusText"), "CONNECTED AUTENTICATED");
    c.OnMessage("b5");
    tick(3);
    EXPECT_EQ(sceneName(), "SelectAircraftScene");
    EXPECT_EQ(VkPlayerSettings::CurrentAircraft, "PUP_TRN");
    // Read from the list because the test does not presume in which order the server sends the two
    // added aircraft.
    const std::string second = VkPlayerSettings::AircraftList[1];
    c.OnMessage("b2");
    ASSERT_TRUE(runUntil([&] { return sceneName() == "HangarScene"; }));
    // The change of scene does not prove that the choice was stored, so the server's own record is
    // polled as well.
    ASSERT_TRUE(runUntil([&] { return account(server, "chooser")->currentAircraft == second; }));
    EXPECT_EQ(VkPlayerSettings::CurrentAircraft, second);
    // And the trainer again.
    auto& again = open<VkSelectAircraftSceneController>("SelectAircraftScene");
    // The scene was opened anew, so its connection has to authenticate again before a choice is
    // sent.
    ASSERT_TRUE(runUntil([&] { return again.account().authenticated(); }));
    again.OnMessage("b1");
    ASSERT_TRUE(runUntil([&] { return account(server, "chooser")->currentAircraft == "PUP_TRN"; }));
}

using Upgrade = VkUpgradeSceneController;

// Covers an upgrade refused by the client and one charged by the server in a single visit, then
// checks that a second visit has moved up a level.
TEST_F(MenuSceneTest, AnEngineUpgradeIsChargedAtTheShownPriceAndTheNextVisitOffersTheNextLevel) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    const auto login = logIn(server, "mechanic");
    // The numbers are engine, fuel and guns level, then the engine minutes.
    setOwned(server, "mechanic", {"PUP_TRN", 1, 3, 2, 0});
    refreshSettings(login);
    engine::LogCapture log;
    Upgrade& c = open<Upgrade>("UpgradeScene");
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    // Levels 1|3|2: engine 2 and guns 3 are offered, fuel is at its top.
    EXPECT_EQ(c.nextEngineUpgrade, 2);
    EXPECT_EQ(c.nextEngineUpgradeCostFunds, 500);
    EXPECT_EQ(c.nextEngineUpgradeCostGold, 2);
    EXPECT_EQ(c.nextFuelUpgrade, -1);
    EXPECT_EQ(c.nextGunsUpgrade, 3);
    EXPECT_EQ(c.nextGunsUpgradeCostFunds, 800);
    EXPECT_EQ(text("CurrentAircraftUppgrades"), "Maintenance: 100 Engine: 1 Fuel: 3 Guns: 2");
    const std::string panel = text("LeftInfoPanelText");
    EXPECT_NE(panel.find("Engine2: +10% hp\nFunds 500 Gold 2"), std::string::npos) << panel;
    // An upgrade without a next level is left out of the panel altogether.
    EXPECT_EQ(panel.find("Fuel"), std::string::npos) << panel;
    EXPECT_NE(panel.find("Guns3: +25% ammo load\n+10% fire rate\nFunds 800 Gold 4"), std::string::npos)
        << panel;
    // With 0 minutes flown, the full 300 remain before a service.
    EXPECT_NE(panel.find("300 mins left before"), std::string::npos) << panel;

    // Fuel has no next level: the handler refuses without asking the server.
    c.OnMessage("upgrade_fuel");
    // The question comes even for an upgrade that cannot be had; the refusal follows only after
    // YES.
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Aircraft"));
    tap("RightButton");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Aircraft Warning"));
    EXPECT_EQ(dialogText(c.vkDialogController), "This upgrade is not available!");
    // Closes the warning so that the engine question can take its place.
    tap("CenterButton");

    c.OnMessage("upgrade_engine");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Aircraft"));
    EXPECT_EQ(dialogText(c.vkDialogController),
              "Are you sure you wan't to uprade the engine.\nPrice: 500 funds 2 gold");
    tap("RightButton");
    // The workshop reports success under the title "Purchase Aircraft", not under that of its
    // question.
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Purchase Aircraft"));
    EXPECT_EQ(dialogText(c.vkDialogController), "Congratulations to your upgraded aircraft!");
    EXPECT_EQ(owned(server, "mechanic", "PUP_TRN")->engine, 2);
    const auto a = account(server, "mechanic");
    EXPECT_EQ(a->funds, 50000 - 500);
    EXPECT_EQ(a->gold, 500 - 2);
    // The levels are stored as engine|fuel|guns, so only the first figure has moved.
    EXPECT_EQ(VkPlayerSettings::AircraftUpgrades["PUP_TRN"], "2|3|2");
    // One request for two confirmed clicks: the fuel click sent nothing.
    EXPECT_EQ(log.count("AC_UPGRADE_REQ"), 1);
    // The token's place holds asterisks in the log. After the aircraft come the kind, the level
    // wanted and the price the player was shown, 500 funds and 2 gold.
    EXPECT_TRUE(log.contains("AC_UPGRADE_REQ::" + login.id + ";;***;;PUP_TRN;;ENGINE;;2;;500;;2"));
    tap("CenterButton");
    ASSERT_TRUE(runUntil([&] { return sceneName() == "HangarScene"; }));

    // A fresh visit works from the settings read back after the upgrade. Level 3 now has its own
    // price.
    Upgrade& next = open<Upgrade>("UpgradeScene");
    EXPECT_EQ(next.nextEngineUpgrade, 3);
    EXPECT_EQ(next.nextEngineUpgradeCostFunds, 1000);
    expectNoToken(log, login.token);
}

// Exactly 300 minutes is still too early for a service; the refusal comes from the client and
// leaves the minutes alone.
TEST_F(MenuSceneTest, AServiceIsOfferedPastThreeHundredMinutesAndResetsThem) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    const auto login = logIn(server, "grease");
    struct Case {
        int minutes;
        int gold;
        int percent;
        bool served;
    } cases[] = {{300, 0, 100, false}, {700, 1, 86, true}, {1050, 3, 72, true}, {1600, 12, 55, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.minutes);
        // The passes share one account, and a service changes both its minutes and its gold. Both
        // are set again here so that no pass depends on the one before.
        setOwned(server, "grease", {"PUP_TRN", 1, 1, 1, k.minutes});
        setInventory(server, "grease", server::InventoryField::Gold, 100);
        refreshSettings(login);
        // A new capture for each pass, so that the requests of earlier passes are not counted.
        engine::LogCapture log;
        Upgrade& c = open<Upgrade>("UpgradeScene");
        ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
        EXPECT_EQ(c.serviceCost, k.gold);
        // The time left turns negative once the service is overdue: 700 minutes shows "-400 mins
        // left".
        EXPECT_NE(text("LeftInfoPanelText")
                      .find("Maintenance: " + std::to_string(k.percent) + "%\n" +
                            std::to_string(300 - k.minutes) + " mins left"),
                  std::string::npos)
            << text("LeftInfoPanelText");
        c.OnMessage("upgrade_airframe");
        ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Aircraft"));
        tap("RightButton");
        if (!k.served) {
            ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Aircraft Warning"));
            EXPECT_EQ(log.count("AC_UPGRADE_REQ"), 0);
            EXPECT_EQ(owned(server, "grease", "PUP_TRN")->engineMinutes, k.minutes);
            continue;
        }
        ASSERT_TRUE(waitDialog(c.vkDialogController, "Purchase Aircraft"));
        // A service has no level and costs no funds, so both fields are 0 and only the gold is
        // filled in.
        EXPECT_TRUE(log.contains(";;PUP_TRN;;SERVICE;;0;;0;;" + std::to_string(k.gold)));
        EXPECT_EQ(owned(server, "grease", "PUP_TRN")->engineMinutes, 0);
        // Gold was set to 100 for this pass, so at 1600 minutes 88 must remain.
        EXPECT_EQ(account(server, "grease")->gold, 100 - k.gold);
        EXPECT_EQ(VkPlayerSettings::engineMinutes["PUP_TRN"], 0);
    }
}

// Shows both kinds of refusal: the client's own for a price it does not know, and the server's for
// a price the account cannot pay.
TEST_F(MenuSceneTest, ARefusedUpgradeRereadsTheServersFiguresAndAMissingPriceIsNeverOffered) {
    // The server sells no engine level 2 at all (its price keys are missing).
    servertest::TestServer server(scenetest::menuConfig({}, {{"Cost", "Engine2Gold"}}));
    ASSERT_TRUE(server.ok()) << server.error();
    const auto login = logIn(server, "stale");
    Upgrade& c = open<Upgrade>("UpgradeScene");
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    // Level 2 is still the next step of the ladder; what is missing is its price. The funds are -1
    // although only the gold key was taken away, because half a price counts as none.
    EXPECT_EQ(c.nextEngineUpgrade, 2);
    EXPECT_EQ(c.nextEngineUpgradeCostFunds, -1);
    EXPECT_FALSE(c.offer(vkshop::Upgrade::Engine).available());
    EXPECT_EQ(text("LeftInfoPanelText").find("Engine2"), std::string::npos);
    engine::LogCapture log;
    c.OnMessage("upgrade_engine");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Aircraft"));
    tap("RightButton");
    // This title belongs to the client's own refusal, and the count below confirms that nothing
    // was sent. The server's refusal further down is titled "Upgrade Failed".
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Aircraft Warning"));
    EXPECT_EQ(log.count("AC_UPGRADE_REQ"), 0);
    tap("CenterButton");

    // Short of gold on the server: the refusal, then the server's figures and no success.
    setInventory(server, "stale", server::InventoryField::Gold, 1);
    c.OnMessage("upgrade_guns");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Aircraft"));
    tap("RightButton");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Upgrade Failed"));
    EXPECT_EQ(dialogText(c.vkDialogController), "Not enough gold.");
    // The figure changes only when the settings have been read again, which happens after the
    // refusal is shown.
    ASSERT_TRUE(runUntil([&] { return VkPlayerSettings::Gold == 1; }));
    // Leaves time for a wrong success message to replace the refusal before the checks.
    settle();
    EXPECT_TRUE(dialogTitled(c.vkDialogController, "Upgrade Failed"));
    EXPECT_EQ(c.dialog_result, "");
    EXPECT_EQ(owned(server, "stale", "PUP_TRN")->guns, 1);
    // The reread is a request of its own, and its log line hides the token too.
    EXPECT_TRUE(log.contains("send PLAYER_SETTINGS_REQ::" + login.id + ";;***"));
    expectNoToken(log, login.token);
}

} // namespace

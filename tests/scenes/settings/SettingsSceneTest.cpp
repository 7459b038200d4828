// The settings scene against the real server on loopback: the whole squadron life cycle of two
// players with pages that follow their role, bad input typed into the squadron fields, the chat
// colours and the master volume through the preferences, and the developer page's cache clearing.
#include "content/VkAssetBundleDownloader.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/platform/BundleCache.hpp"
#include "engine/ui/UiDropdown.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "scenes/settings/VkChatColors.hpp"
#include "scenes/settings/VkMasterVolume.hpp"
#include "scenes/settings/VkSettingsSceneController.hpp"
#include "scenes/support/HeadlessSceneTest.hpp"

#include <fstream>

namespace {

using MenuSceneTest = scenetest::HeadlessSceneTest;
using Settings = VkSettingsSceneController;

// Store lookups go through onIo because the server keeps running while the test asks. The account
// is returned by value, so each call gives the state at that moment and must be repeated to see a
// change.
std::optional<server::Account> account(servertest::TestServer& s, const std::string& name) {
    return s.onIo([&] { return s.store().accountByName(name); });
}

// Empty both for an unknown player and for one without a squadron. The lambda needs its explicit
// return type because its two returns, nullopt and an optional squad, would not deduce to one
// type.
std::optional<server::Squad> squadOf(servertest::TestServer& s, const std::string& name) {
    return s.onIo([&]() -> std::optional<server::Squad> {
        auto a = s.store().accountByName(name);
        if (!a || !a->squad) return std::nullopt;
        return s.store().squadById(*a->squad);
    });
}

// A failed ASSERT leaves only the function it stands in, so a missing field ends this helper while
// the calling test goes on.
void fill(engine::UiInputField* f, const std::string& text) {
    ASSERT_NE(f, nullptr);
    f->setText(text);
}

// The manage page has just these two texts, compared whole. The CO and the XO see the first;
// everyone else, players without a squadron included, sees the second.
const std::string kManageOfficer = "Manage Squad.\nCost to invite a new member:\n1 gold.";
const std::string kManageMember =
    "Manage Squad.\nOnly the CO (Commanding Officer) or the XO (Next in command) may invite new players.";

// The visits run in order and build on each other: the leader founds the squadron, returns to
// invite the wingman, and the wingman joins and leaves. Each visit has its own block because
// opening the scene again replaces the controller, and a reference from the previous visit must
// not be used any more.
TEST_F(MenuSceneTest, TwoPlayersCreateInviteJoinAndLeaveWithPagesThatFollowTheirRole) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    const auto first = logIn(server, "leader");
    {
        Settings& c = open<Settings>("SettingsScene");
        EXPECT_EQ(c.shownPage(), "player");
        // Authentication completes some frames after the scene opens, so frames are run until it
        // is there before anything is sent.
        ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
        ASSERT_TRUE(runUntil([&] { return c.squadMembersText == "\nYou are not member of a squad.\n"; }));
        // Without a squadron there is no role either, so the page shows the member text and its
        // name field is locked.
        EXPECT_EQ(c.manageSquadPageText->text(), kManageMember);
        EXPECT_FALSE(c.inputFieldManageSquad->interactable);
        EXPECT_NE(
            c.createSquadPageText->text().find("is 2000 funds 10 gold and you need a rank of 1 or more"),
            std::string::npos)
            << c.createSquadPageText->text();
        EXPECT_EQ(c.pageButtons["player"]->color, c.shownPageButtonColor);
        // OnMessage receives the command a button would send, which lets the test drive the pages
        // without finding each button.
        c.OnMessage("squad");
        EXPECT_EQ(c.pageButtons["squad"]->color, c.shownPageButtonColor);
        EXPECT_EQ(c.pageButtons["player"]->color, c.pageButtonColor);
        // Sub-pages only while the squadron page is shown.
        c.OnMessage("player");
        // The player page is showing here, so the request for a sub-page is ignored and the info
        // page stays selected.
        c.OnMessage("join_squad_page");
        EXPECT_EQ(c.shownSquadPage(), "info_squad_page");
        c.OnMessage("squad");
        c.OnMessage("create_squad_page");
        EXPECT_EQ(c.shownSquadPage(), "create_squad_page");
        // The spaces around the tag test the clean-up, and the ampersand in the name is needed for
        // the escaping check on the web page at the end.
        fill(c.inputFieldCreateSquadTag, "  RFC ");
        fill(c.inputFieldCreateSquadName, "Royal Flying & Co");
        c.OnMessage("create_squad");
        ASSERT_TRUE(waitDialog(c.vkDialogController, "Create Squad"));
        EXPECT_EQ(dialogText(c.vkDialogController), "Your squad Royal Flying & Co\nwere created.");
        EXPECT_EQ(c.inputFieldCreateSquadTag->text(), "RFC"); // cleaned and written back
        // The creator commands it: the manage page and its name field follow at once.
        EXPECT_EQ(c.shownSquadPage(), "manage_squad_page");
        EXPECT_EQ(c.manageSquadPageText->text(), kManageOfficer);
        EXPECT_TRUE(c.inputFieldManageSquad->interactable);
        ASSERT_TRUE(squadOf(server, "leader"));
        EXPECT_EQ(squadOf(server, "leader")->tag, "RFC");
        EXPECT_EQ(account(server, "leader")->squadRole, "CO");
        // Founding the squadron takes the price quoted on the page: 50000 - 2000 leaves 48000.
        EXPECT_EQ(account(server, "leader")->funds, 50000 - 2000);
        tap("CenterButton");
        // The member list comes from the server after the creation, so it has to be waited for,
        // unlike the page change above.
        ASSERT_TRUE(runUntil([&] { return c.squadMembersText.find("leader (CO)") != std::string::npos; }));
    }
    // The second player exists before the invitation.
    servertest::TestClient other(server.port());
    const auto second = server.registerAndLogin(other, "wingman", "wingman@example.org");
    ASSERT_TRUE(second);
    {
        Settings& c = open<Settings>("SettingsScene");
        ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
        c.OnMessage("squad");
        c.OnMessage("manage_squad_page");
        fill(c.inputFieldManageSquad, "wingman");
        c.OnMessage("squad_invite");
        ASSERT_TRUE(waitDialog(c.vkDialogController, "Squad Invite"));
        EXPECT_EQ(dialogText(c.vkDialogController), "An invite has been sent to wingman.");
        tap("CenterButton");
    }
    // The second player's own visit: the invitation, then joining and leaving.
    VkPlayerSettings::resetToStartValues();
    // The player's settings are static and outlive the scene. They are reset before the change of
    // player so that the leader's squadron and role are not carried over.
    becomePlayer("wingman", *second);
    {
        Settings& c = open<Settings>("SettingsScene");
        // The invitations arrive from the server; the dropdown is empty until then.
        ASSERT_TRUE(runUntil([&] { return !c.squadInviteDropdown->options.empty(); }));
        EXPECT_EQ(c.squadInviteDropdown->options, std::vector<std::string>{"Royal Flying & Co"});
        c.OnMessage("squad");
        c.OnMessage("join_squad_page");
        // There is a single invitation, so the dropdown already stands on it and no choice has to
        // be made first.
        c.OnMessage("join_squad");
        ASSERT_TRUE(waitDialog(c.vkDialogController, "Join Squad"));
        EXPECT_EQ(dialogText(c.vkDialogController),
                  "You have sucessfully joined squad [RFC] Royal Flying & Co.");
        // The reply updates the local settings as well as the server. Joining gives no officer
        // role, so the manage page stays locked, and the used invitation is gone from the
        // dropdown.
        EXPECT_EQ(VkPlayerSettings::CurrentSquadronTag, "RFC");
        EXPECT_EQ(c.manageSquadPageText->text(), kManageMember);
        EXPECT_FALSE(c.inputFieldManageSquad->interactable);
        EXPECT_TRUE(c.squadInviteDropdown->options.empty());
        EXPECT_EQ(squadOf(server, "wingman")->tag, "RFC");
        tap("CenterButton");
        ASSERT_TRUE(runUntil([&] { return c.squadMembersText.find("wingman") != std::string::npos; }));

        c.OnMessage("squad_leave");
        ASSERT_TRUE(waitDialog(c.vkDialogController, "Leave Squad"));
        EXPECT_EQ(dialogText(c.vkDialogController), "You have left the squad Royal Flying & Co");
        // These are checked without waiting: once the dialog shows, the local squadron data must
        // already be cleared.
        EXPECT_EQ(VkPlayerSettings::CurrentSquadronTag, "");
        EXPECT_EQ(VkPlayerSettings::CurrentSquadronName, "");
        EXPECT_EQ(c.squadMembersText, "\nYou are not member of a squad.\n");
        // The info page takes up the changed member text in a frame, so one has to run before it
        // is read.
        tick();
        EXPECT_NE(c.infoSquadPageText->text().find("You are not member of a squad."), std::string::npos);
        EXPECT_FALSE(squadOf(server, "wingman"));
        // A member list requested before leaving could still arrive late. Running on for a while
        // shows that it does not overwrite the cleared text.
        settle();
        EXPECT_EQ(c.squadMembersText, "\nYou are not member of a squad.\n");
    }
    // The squadron page of the web server shows it, escaped.
    const std::string page = servertest::httpGet(server.webPort(), "/squad");
    EXPECT_NE(page.find("Royal Flying &amp; Co"), std::string::npos) << page;
    (void)first;
}

// The squadron is set up by direct requests, so that the scene has only the handover to do. The
// first player logs in last because logIn also makes that player the current one.
TEST_F(MenuSceneTest, HandingOverCommandTurnsTheManagePageOffAtOnce) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    servertest::TestClient other(server.port());
    const auto member = server.registerAndLogin(other, "second", "second@example.org");
    ASSERT_TRUE(member);
    const auto login = logIn(server, "first");
    ASSERT_TRUE(
        client_->request("CREATE_SQUAD_REQ::" + login.auth() + ";;JG1;;Jasta Eins", "CREATE_SQUAD_RES"));
    ASSERT_TRUE(client_->request("SQUAD_INVITE_REQ::" + login.auth() + ";;second", "SQUAD_INVITE_RES"));
    ASSERT_EQ(
        *other.request("PLAYER_JOIN_SQUAD_REQ::" + member->auth() + ";;Jasta Eins", "PLAYER_JOIN_SQUAD_RES"),
        "OK;;JG1;;Jasta Eins");
    // The login fetched the settings before the squadron existed. Without a second fetch the scene
    // would open with an empty role and a locked manage page.
    refreshSettings(login);
    Settings& c = open<Settings>("SettingsScene");
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    EXPECT_EQ(c.manageSquadPageText->text(), kManageOfficer);
    c.OnMessage("squad");
    c.OnMessage("manage_squad_page");
    fill(c.inputFieldManageSquad, "second");
    c.OnMessage("squad_set_co");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Squad Set CO"));
    // The page turns to the member text in the same scene, with no reload, once the handover is
    // confirmed.
    EXPECT_EQ(c.manageSquadPageText->text(), kManageMember);
    EXPECT_FALSE(c.inputFieldManageSquad->interactable);
    EXPECT_EQ(account(server, "second")->squadRole, "CO");
    // The former commander is left with no role at all, not with XO.
    EXPECT_EQ(account(server, "first")->squadRole, "");
}

TEST_F(MenuSceneTest, TheManagePageFollowsEveryRole) {
    // The last row shows that roles are compared case-sensitively: "co" counts as no officer.
    struct Case {
        const char* role;
        const std::string& text;
        bool field;
    } cases[] = {{"CO", kManageOfficer, true},
                 {"XO", kManageOfficer, true},
                 {"", kManageMember, false},
                 {"co", kManageMember, false}};
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "roles");
    Settings& c = open<Settings>("SettingsScene");
    for (const Case& k : cases) {
        // The role is set locally and refreshSquadPages called directly, so all four roles are
        // tried with one login and one scene.
        VkPlayerSettings::CurrentSquadronRole = k.role;
        c.refreshSquadPages();
        EXPECT_EQ(c.manageSquadPageText->text(), k.text) << k.role;
        EXPECT_EQ(c.inputFieldManageSquad->interactable, k.field) << k.role;
    }
}

TEST_F(MenuSceneTest, BadSquadronInputIsRefusedWithItsRuleAndNothingIsStored) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "typist");
    Settings& c = open<Settings>("SettingsScene");
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    // The title tells who refused: "Create Squad Error" is the scene's own check, "Create Squad
    // Failed" is the server's answer.
    struct Case {
        std::string tag, name;
        const char* title;
        const char* textPart;
    };
    const std::string big(10 * 1024, 'x');
    // The length rule comes before the character rule: the full script text has 25 characters and
    // fails the limit of 24, while "<script>" has 8 and fails for its characters. The bytes ff fe
    // are not valid UTF-8 and are cleaned away, so that tag is reported as empty.
    const std::vector<Case> cases{
        {"A;;B", "Good Name", "Create Squad Error", "The tag: It may not hold ;"},
        {"AB", "Bad::Name", "Create Squad Error", "The name: It may not hold ;"},
        {"AB", "<script>alert(1)</script>", "Create Squad Error", "The name: It may have at most 24"},
        {"AB", "<script>", "Create Squad Error", "The name: It may not hold"},
        {big, "Good Name", "Create Squad Error", "The tag: It may have at most 6"},
        {"AB", big, "Create Squad Error", "The name: It may have at most 24"},
        {"\xff\xfe", "Good Name", "Create Squad Error", "Tag or name cannot by empty."},
        {"", "", "Create Squad Error", "Tag or name cannot by empty."},
        // Cleaned text the server's rules refuse: the server's own message.
        {"A", "Good Name", "Create Squad Failed", "The tag must be 2 to 6"},
        {"AB", "N\xc3\xa9", "Create Squad Failed", "The name must be 3 to 24"},
    };
    for (const Case& k : cases) {
        // Twelve characters are enough to tell the cases apart and keep the 10240-character input
        // out of the trace.
        SCOPED_TRACE(k.tag.substr(0, 12) + " / " + k.name.substr(0, 12));
        // A fresh capture for each case keeps the request count below from including earlier
        // cases.
        engine::LogCapture log;
        fill(c.inputFieldCreateSquadTag, k.tag);
        fill(c.inputFieldCreateSquadName, k.name);
        c.OnMessage("create_squad");
        ASSERT_TRUE(waitDialog(c.vkDialogController, k.title));
        EXPECT_NE(dialogText(c.vkDialogController).find(k.textPart), std::string::npos)
            << dialogText(c.vkDialogController);
        // Input refused by the scene must not reach the server, so no create request may be
        // logged. The server's own refusals naturally need one.
        if (std::string(k.title) == "Create Squad Error") EXPECT_EQ(log.count("CREATE_SQUAD_REQ"), 0);
        // Neighbouring cases expect the same title. A dialog left open would satisfy the next wait
        // at once, with the old text.
        c.OnModalClosed();
    }
    // After all refusals the player has no squadron and has paid nothing.
    EXPECT_FALSE(squadOf(server, "typist"));
    EXPECT_EQ(account(server, "typist")->funds, 50000);
    // A player name for the manage page follows the same rule.
    VkPlayerSettings::CurrentSquadronRole = "CO";
    c.refreshSquadPages();
    for (const std::string& name : {std::string("a;;b"), std::string("x::y"), big}) {
        engine::LogCapture log;
        fill(c.inputFieldManageSquad, name);
        c.OnMessage("squad_invite");
        ASSERT_TRUE(waitDialog(c.vkDialogController, "Squad Invite Error"));
        EXPECT_EQ(log.count("SQUAD_INVITE_REQ"), 0);
        c.OnModalClosed();
    }
    // An empty name has its own message, separate from the rules for forbidden characters and
    // length.
    fill(c.inputFieldManageSquad, "");
    c.OnMessage("squad_set_xo");
    ASSERT_TRUE(waitDialog(c.vkDialogController, "Squad Set XO Error"));
    EXPECT_EQ(dialogText(c.vkDialogController), "Input playername.");
}

TEST(SettingsTexts, TopSquadronsAreTwoAlignedColumns) {
    // Names are padded to 10 characters, followed by a space, and scores are padded to 10 as well.
    // "RFC" thus gets 8 spaces before "120". The first line holds only the "OK;;" of the reply and
    // gives no row.
    EXPECT_EQ(Settings::topSquadsText("OK;;\nRFC;;120\nJasta 11;;95\nEscadrille;;7"),
              "Top 3 scoring squads:\nRFC        120       \nJasta 11   95        \nEscadrille 7         \n");
    EXPECT_EQ(Settings::topSquadsText("OK;;"), "Top 3 scoring squads:\n");
    // Only the first four lines count, and only lines of two fields.
    EXPECT_EQ(Settings::topSquadsText("OK;;A;;1\nbroken\nB;;2;;x\nC;;3\nD;;4"),
              "Top 3 scoring squads:\nA          1         \nC          3         \n");
}

TEST_F(MenuSceneTest, ChatColoursRoundTripThroughThePreferences) {
    // Each channel is scaled to 0..255 and rounded: 0.5 gives 127.5 and so 80 in hex, 0.25 gives
    // 63.75 and so 40, and 0.75 gives 191.25 and so BF.
    struct Case {
        float r, g, b;
        const char* html;
    } cases[] = {
        {1, 1, 0, "#FFFF00"}, {0, 0, 1, "#0000FF"}, {0.5f, 0.25f, 0.75f, "#8040BF"}, {0, 0, 0, "#000000"}};
    Settings& c = open<Settings>("SettingsScene");
    // With nothing stored yet, the panels show the defaults: yellow for all, blue for the team and
    // white for the squadron.
    EXPECT_EQ(vkchat::toHtml(c.chatAllPanel->color), "#FFFF00");
    EXPECT_EQ(vkchat::toHtml(c.chatTeamPanel->color), "#0000FF");
    EXPECT_EQ(vkchat::toHtml(c.chatSquadPanel->color), "#FFFFFF");
    // The two arrays run in parallel: the command at an index must store under the key at the same
    // index.
    const char* commands[] = {"set_chat_all_color", "set_chat_team_color", "set_chat_squad_color"};
    const char* keys[] = {vkchat::ALL_KEY, vkchat::TEAM_KEY, vkchat::SQUAD_KEY};
    for (int i = 0; i < 3; ++i)
        for (const Case& k : cases) {
            c.redSlider->setValue(k.r);
            c.greenSlider->setValue(k.g);
            c.blueSlider->setValue(k.b);
            c.OnMessage(commands[i]);
            EXPECT_EQ(engine::Prefs::getString(keys[i]), k.html) << keys[i];
            // The fallback "#123456" is none of the tested colours, so getting it back would
            // reveal that the stored value was not read.
            EXPECT_EQ(vkchat::toHtml(vkchat::stored(keys[i], "#123456")), k.html);
        }
    // The next visit paints what was stored; a malformed value gives the default.
    engine::Prefs::setString(vkchat::TEAM_KEY, "blue");
    Settings& again = open<Settings>("SettingsScene");
    // Black is the last colour of the case table, so it is what the loop left stored. The team
    // panel falls back to its default blue because "blue" is not in the #RRGGBB form.
    EXPECT_EQ(vkchat::toHtml(again.chatAllPanel->color), "#000000");
    EXPECT_EQ(vkchat::toHtml(again.chatTeamPanel->color), "#0000FF");
    // Exactly six hex digits are required: five digits are refused, and so is a "G" among them.
    EXPECT_FALSE(vkchat::fromHtml("#12345"));
    EXPECT_FALSE(vkchat::fromHtml("#12345G"));
}

// The slider covers volumes from 0 to 0.3, so a stored 0.15 puts it at 0.5 and shows "50". The
// listener gets the stored volume itself, not the slider position.
TEST_F(MenuSceneTest, TheVolumeIsStoredOnlyWhenTheSliderMoved) {
    engine::Prefs::setFloat("MasterVolume", 0.15f);
    open<Settings>("SettingsScene").OnMessage("sound");
    tick();
    auto* volume = scene().findObjectOfType<VkMasterVolume>();
    ASSERT_NE(volume, nullptr);
    EXPECT_NEAR(volume->masterVolumeSlider->value(), 0.5f, 1e-5f);
    EXPECT_EQ(volume->masterVolumeValueText->text(), "50");
    EXPECT_NEAR(engine::AudioListener::volume(), 0.15f, 1e-5f);
    // Leaving without touching the slider leaves the preference alone.
    engine::Prefs::deleteKey("MasterVolume");
    ASSERT_TRUE(engine_->loadScene("DonateScene"));
    tick();
    EXPECT_FALSE(engine::Prefs::hasKey("MasterVolume"));
    // A first visit with no stored volume shows the default and stores nothing either.
    open<Settings>("SettingsScene").OnMessage("sound");
    tick();
    // The scene was loaded anew, so the earlier pointer is no longer valid and the object has to
    // be looked up again.
    volume = scene().findObjectOfType<VkMasterVolume>();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->masterVolumeValueText->text(), "66");
    ASSERT_TRUE(engine_->loadScene("DonateScene"));
    EXPECT_FALSE(engine::Prefs::hasKey("MasterVolume"));
    // A moved slider is stored.
    open<Settings>("SettingsScene").OnMessage("sound");
    tick();
    volume = scene().findObjectOfType<VkMasterVolume>();
    ASSERT_NE(volume, nullptr);
    // Full slider travel shows "100" and is stored as 0.3, the top of the volume range. Loading
    // another scene follows before the preference is read, as leaving is the step under test.
    volume->masterVolumeSlider->setValue(1.0f);
    tick();
    EXPECT_EQ(volume->masterVolumeValueText->text(), "100");
    ASSERT_TRUE(engine_->loadScene("DonateScene"));
    EXPECT_NEAR(engine::Prefs::getFloat("MasterVolume"), 0.3f, 1e-5f);
}

TEST_F(MenuSceneTest, EmailNotificationTogglesAndTheServerFollows) {
    servertest::TestServer server(scenetest::menuConfig());
    ASSERT_TRUE(server.ok()) << server.error();
    logIn(server, "mailer");
    Settings& c = open<Settings>("SettingsScene");
    ASSERT_TRUE(runUntil([&] { return c.account().authenticated(); }));
    tick();
    EXPECT_EQ(c.playerEmailNotificationButtonText->text(), "EMAIL ON");
    c.OnMessage("email_notification");
    tick();
    EXPECT_EQ(c.playerEmailNotificationButtonText->text(), "EMAIL OFF");
    // The button changes locally first; the server's copy follows when the request arrives, so it
    // is polled.
    ASSERT_TRUE(runUntil([&] { return account(server, "mailer")->emailNotification == "OFF"; }));
    // Only "ON" switches to "OFF". An unknown value such as "maybe" becomes "ON", so a damaged
    // setting recovers at the first press.
    VkPlayerSettings::EmailNotification = "maybe";
    c.OnMessage("email_notification");
    EXPECT_EQ(VkPlayerSettings::EmailNotification, "ON");
    ASSERT_TRUE(runUntil([&] { return account(server, "mailer")->emailNotification == "ON"; }));
}

TEST_F(MenuSceneTest, ClearingTheTextureCachesEmptiesBothCaches) {
    // A cached bundle is found by its address and version together, so the same pair has to be
    // used for the file and for each check.
    const auto file = engine::BundleCache::fileFor("https://example.org/france0_1", 1);
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // isCached looks for it.
    std::ofstream(file) << "bundle";
    ASSERT_TRUE(engine::BundleCache::isCached("https://example.org/france0_1", 1));
    // A null texture is enough here, because the check is only whether the map still has entries.
    VkAssetBundleDownloader::textureCache["Europe/France/France0/France0_x1_y1.jpg"] = nullptr;
    Settings& c = open<Settings>("SettingsScene");
    c.OnMessage("developer");
    c.OnMessage("clear_texture_caches");
    // No frame runs between the command and these checks: both caches must be empty, and the
    // dialog open, when OnMessage returns.
    EXPECT_FALSE(engine::BundleCache::isCached("https://example.org/france0_1", 1));
    EXPECT_TRUE(VkAssetBundleDownloader::textureCache.empty());
    EXPECT_TRUE(dialogTitled(c.vkDialogController, "Texture Caches"));
}

} // namespace

// The log-in scene against the real account server on loopback (in process, free ports, test config),
// and against a raw peer for the answers a real server never gives.
#include "LoginSceneTestSupport.hpp"

#include "engine/platform/SecretServiceSession.hpp"
#include "net/Grammar.hpp"
#include "net/TestPeer.hpp"
#include "net/VkTcpClient.hpp"
#include "server/TestServer.hpp"

namespace logintest {
namespace {

using namespace std::chrono_literals;

// Works the log-in scene through its named fields and buttons and checks the dialogs, the status
// line, the stored preferences and the scene that follows. Tests with a server start it and call
// useServer before openLogin, then wait for connected() before they press anything that sends.
// Preferences and the static player and session state outlast a visit to the scene, so they serve
// both as a test's input and as its result. Several tests also search the data files or the log
// for the password. RawServerTest replaces the server with a peer whose answers the test writes
// itself, which allows silence, garbage and dropped connections.
TEST(LoginStatus, StatusTextPerConnectionState) {
    // The 7 is none of the client's states and stands for any unexpected value, which must still
    // give a text.
    const std::vector<std::pair<int, std::string>> table{{net::VkTcpClient::CONNECTING, "CONNECTING"},
                                                         {net::VkTcpClient::FAILED, "FAILED CONNECTION"},
                                                         {net::VkTcpClient::CONNECTED, "CONNECTED"},
                                                         {7, "UNKNOWN STATE"}};
    for (const auto& [status, text] : table) EXPECT_EQ(VkLoginSceneController::statusFor(status), text);
}

// A code with a known rule becomes "CODE (rule)", while an unknown one comes back unchanged, so a
// code added on the server later is still shown to the player.
TEST(LoginStatus, ServerCodesComeWithTheRuleTheyName) {
    EXPECT_EQ(VkLoginSceneController::explainError("USERNAME_TAKEN"),
              "USERNAME_TAKEN (another player already has that name)");
    EXPECT_NE(VkLoginSceneController::explainError("EMAIL_INVALID").find("name@example.org"),
              std::string::npos);
    EXPECT_NE(VkLoginSceneController::explainError("PASSWORD_INVALID").find("8 to 128"), std::string::npos);
    EXPECT_EQ(VkLoginSceneController::explainError("SOMETHING_NEW"), "SOMETHING_NEW");
}

TEST_F(LoginSceneTest, CommandLineLabelNeverShowsThePassword) {
    setArgs(
        {"--headless", "-login", "true", "-name", "ace", "-email", "ace@example.org", "-psw", "Sekr3t-pass"});
    // The option name and the space after it stay and just the value is left out, hence the
    // trailing space. GetArg still has to return the real password, because the automatic log-in
    // needs it.
    EXPECT_EQ(VkLoginSceneController::argumentsLabel(),
              "Windows --headless -login true -name ace -email ace@example.org -psw ");
    EXPECT_TRUE(VkLoginSceneController::hasCommandLineCredentials());
    EXPECT_EQ(VkLoginSceneController::GetArg("-name"), "ace");
    EXPECT_EQ(VkLoginSceneController::GetArg("-login"), "true");
    EXPECT_EQ(VkLoginSceneController::GetArg("-psw"), "Sekr3t-pass");
    // An absent option reads as an empty string, the same as an option given an empty value.
    EXPECT_EQ(VkLoginSceneController::GetArg("-nothing"), "");
    // The game's own options are no credentials.
    setArgs({"--headless", "--data-dir", "/tmp/x", "--speed", "1"});
    EXPECT_FALSE(VkLoginSceneController::hasCommandLineCredentials());
}

TEST_F(LoginSceneTest, FirstRunOpensTheInformationAndTakesTheStoredFieldsOtherwise) {
    engine::LogCapture log;
    {
        VkLoginSceneController& c = openLogin();
        // With nothing stored the fields hold placeholder words. These are ordinary field text, so
        // a request sent without filling them in carries them along.
        EXPECT_EQ(c.inputFieldName->text(), "username");
        EXPECT_EQ(c.inputFieldUserEmail->text(), "email");
        EXPECT_TRUE(c.vkDialogController->isOpen());
        EXPECT_EQ(title(c), "Information");
        // The form is hidden for as long as a dialog is open and returns when it is closed, so a
        // test must close the dialog before it presses a form button.
        EXPECT_FALSE(c.guiObjects->activeSelf());
        tap("CenterButton");
        EXPECT_FALSE(c.vkDialogController->isOpen());
        EXPECT_TRUE(c.guiObjects->activeSelf());
    }
    engine::Prefs::setString("Name", "ace");
    engine::Prefs::setString("Email", "ace@example.org");
    // A password left in the plain preferences by an old version: moved out, used for this visit.
    engine::Prefs::setString("Password", "plain-old-pass");
    // Written out to disk on purpose: the search through the data files below then shows that the
    // old password was removed from the file, not just from memory.
    engine::Prefs::save();
    // The scene starts anew here and reads the preferences again; the first controller's reference
    // was confined to the block above so that it can't be used by mistake.
    VkLoginSceneController& c = openLogin();
    EXPECT_EQ(c.inputFieldName->text(), "ace");
    EXPECT_EQ(c.inputFieldUserPassword->text(), "plain-old-pass");
    EXPECT_TRUE(c.inputFieldUserPassword->password);
    EXPECT_FALSE(c.vkDialogController->isOpen());
    EXPECT_FALSE(engine::Prefs::hasKey("Password"));
    EXPECT_EQ(allDataFiles().find("plain-old-pass"), std::string::npos);
    EXPECT_TRUE(log.contains("moved out of them"));
    // No Secret Service runs in the tests: the log says the password is not remembered.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        EXPECT_TRUE(log.contains("The password is not remembered on this device"));
    }
}

TEST_F(LoginSceneTest, RegisterThenLogInThroughTheFieldsReachesTheHangar) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server.port());
    VkLoginSceneController& c = openLogin();
    tap("CenterButton"); // the first run's information
    ASSERT_TRUE(connected(c));
    // The version arrives in an answer of its own after the connection is up, so it is waited for
    // separately.
    ASSERT_TRUE(runUntil([&] { return c.serverVersion == "3.1"; }));
    fill("InputFieldName", "ace_pilot");
    fill("InputFieldUserEmail", "ace@example.org");
    fill("InputFieldUserPassword", "correct-horse-9");
    tap("RegisterButton");
    // The request counts as pending from the press itself, before any answer; this is what makes
    // the second press below do nothing.
    EXPECT_TRUE(c.isPending("REG"));
    tick();
    EXPECT_NE(c.statusText->text().find("CONNECTED REGISTER  working..."), std::string::npos)
        << c.statusText->text();
    // A second press while the first waits sends nothing.
    c.OnRegister();
    ASSERT_TRUE(dialogTitled(c, "Registration"));
    EXPECT_EQ(text(c), "You are now registered and may proceed to log in.");
    // No second answer turns it into a failure.
    runUntil([] { return false; }, 0.5);
    // The half second of frames above leaves room for a late second answer, which would have
    // changed this title.
    EXPECT_EQ(title(c), "Registration");

    // Capturing starts here so that the count of LoadNextScene covers this log-in alone.
    engine::LogCapture log;
    tap("RightButton"); // LOGIN
    c.OnLogin();        // pressed twice
    ASSERT_TRUE(runUntil([&] { return sceneName() == "HangarScene"; }));
    // Two presses and one scene change: a repeated log-in must not load the hangar twice.
    EXPECT_EQ(log.count("LoadNextScene"), 1);
    EXPECT_EQ(VkPlayerSettings::PlayerName, "ace_pilot");
    // "UnknownToken" is the start value, so any other text shows that the server's token was taken
    // over.
    EXPECT_NE(VkPlayerSettings::PlayerToken, "UnknownToken");
    EXPECT_FALSE(VkSessionState::gameSettings.empty());
    EXPECT_TRUE(VkSessionState::showHangarFade);
    EXPECT_EQ(engine::Prefs::getString("Name"), "ace_pilot");
    EXPECT_EQ(engine::Prefs::getString("Email"), "ace@example.org");
    EXPECT_EQ(allDataFiles().find("correct-horse-9"), std::string::npos);
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("correct-horse-9"), std::string::npos) << line;
}

TEST_F(LoginSceneTest, EachServerAnswerOpensItsDialog) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    {
        // The account is made over a separate connection that closes at the end of this block,
        // before the scene connects.
        servertest::TestClient client(server.port());
        ASSERT_TRUE(server.registerAndLogin(client, "known_one", "known@example.org", "password123"));
    }
    useServer(server.port());
    // A stored name is enough to keep the first-run Information dialog away, which would hide the
    // buttons used below.
    engine::Prefs::setString("Name", "known_one");
    VkLoginSceneController& c = openLogin();
    ASSERT_TRUE(connected(c));
    // One press and the dialog it must lead to. A "+YES" after the button's name means that a
    // confirmation dialog comes first, and textPart has to occur somewhere in the final text.
    struct Case {
        std::string name, email, password, code;
        const char* button;
        std::string title;
        std::string textPart;
    };
    // None of these cases may change the known account: the wrong password and the bad code are
    // refused, and asking for a recovery mail leaves the password valid. The real removal after
    // the loop depends on that.
    const std::vector<Case> cases{
        {"new_one", "not-an-address", "password123", "", "RegisterButton", "Registration Failed",
         "EMAIL_INVALID (the e-mail address must look like name@example.org)"},
        {"known_one", "other@example.org", "password123", "", "RegisterButton", "Registration Failed",
         "USERNAME_TAKEN"},
        {"known_one", "known@example.org", "wrong-password", "", "LoginButton", "Login Failed",
         "Your login failed! Please check that your name, email and password is correct! The following error "
         "message was provided: LOGIN_FAILED"},
        {"", "known@example.org", "password123", "", "LoginButton", "Login Failed", "LOGIN_RES::"},
        {"known_one", "known@example.org", "password123", "", "ChangePasswordButton", "Error",
         "Password code not found."},
        {"known_one", "known@example.org", "new-password-1", "BADCODE", "ChangePasswordButton",
         "Password Change Failed", "Something went wrong with your password change request!"},
        {"known_one", "known@example.org", "wrong-password", "", "RemoveUserButton+YES", "Remove User Failed",
         "Contact Ostrelle Gaming"},
        {"known_one", "known@example.org", "", "", "ForgotPasswordButton+YES", "Password Recovery",
         "Check your mail."},
    };
    for (const Case& k : cases) {
        // Titles repeat between cases, so the trace adds the button to tell which one failed.
        SCOPED_TRACE(k.title + " / " + k.button);
        fill("InputFieldName", k.name);
        fill("InputFieldUserEmail", k.email);
        fill("InputFieldUserPassword", k.password);
        fill("InputFieldUPasswordCode", k.code);
        const std::string button = k.button;
        const auto plus = button.find('+');
        // For "RemoveUserButton+YES" the plus is at index 16 and the first 16 characters are the
        // button. Without a plus, find gives npos and substr returns the whole name.
        tap(button.substr(0, plus));
        if (plus != std::string::npos) {
            ASSERT_TRUE(c.vkDialogController->isOpen());
            tap("RightButton");
        }
        ASSERT_TRUE(dialogTitled(c, k.title)) << title(c) << ": " << text(c);
        EXPECT_NE(text(c).find(k.textPart), std::string::npos) << text(c);
        EXPECT_FALSE(c.guiObjects->activeSelf());
        tap("CenterButton");
        // Closing the dialog must bring the form back, since the next case fills in its fields and
        // presses its buttons.
        EXPECT_TRUE(c.guiObjects->activeSelf());
        EXPECT_EQ(sceneName(), "LoginScene");
    }
    // Removing the account for real forgets what the device kept of it.
    engine::Prefs::setString("Email", "known@example.org");
    fill("InputFieldName", "known_one");
    fill("InputFieldUserEmail", "known@example.org");
    fill("InputFieldUserPassword", "password123");
    c.OnRemoveUser();
    tap("RightButton");
    ASSERT_TRUE(dialogTitled(c, "Remove User"));
    EXPECT_EQ(text(c), "The user was sucessfully removed from the system.");
    EXPECT_FALSE(engine::Prefs::hasKey("Name"));
    EXPECT_FALSE(engine::Prefs::hasKey("Email"));
}

TEST_F(LoginSceneTest, AutoLoginFiresOnTheThousandAndFirstConnectedFrameOnce) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    {
        servertest::TestClient client(server.port());
        // The automatic log-in sends a log-in and no registration, so the account has to exist
        // beforehand.
        ASSERT_TRUE(server.registerAndLogin(client, "auto_pilot", "auto@example.org", "auto-pass-77"));
    }
    useServer(server.port());
    setArgs({"--headless", "-login", "true", "-name", "auto_pilot", "-email", "auto@example.org", "-psw",
             "auto-pass-77"});
    VkLoginSceneController& c = openLogin();
    EXPECT_EQ(c.inputFieldName->text(), "auto_pilot");
    EXPECT_EQ(c.windowsArgumentsText->text().find("auto-pass-77"), std::string::npos);
    ASSERT_TRUE(connected(c));
    engine::LogCapture log;
    int frames = 1; // the first connected frame has run
    // Counting starts at 1 for the frame already run, and each tick adds one: 1000 more ticks give
    // 1001. The limit of 1100 ends the loop if the log-in never fires.
    while (!c.isPending("LOGIN") && frames < 1100) {
        // Checked on every frame, because the label changes from the arguments to the counter
        // while the scene waits.
        EXPECT_EQ(c.windowsArgumentsText->text().find("auto-pass-77"), std::string::npos);
        tick();
        ++frames;
    }
    EXPECT_EQ(frames, 1001);
    // The counter has replaced the argument text and stands at its full value in the frame that
    // sends the log-in.
    EXPECT_EQ(c.windowsArgumentsText->text(), "Auto Login Count: 1000/1000");
    ASSERT_TRUE(runUntil([&] { return sceneName() == "HangarScene"; }));
    EXPECT_EQ(log.count("LoadNextScene"), 1);
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("auto-pass-77"), std::string::npos) << line;
}

TEST_F(LoginSceneTest, TheSecretServiceKeepsThePasswordUntilTheAccountIsRemoved) {
    // The session has to be running before the scene is opened, because the scene moves the old
    // password on that first visit. Where none can be started, the test is skipped, not failed.
    testsupport::SecretServiceSession session;
    if (!session.ok()) GTEST_SKIP() << "no Secret Service to test against: " << session.why();
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    useServer(server.port());
    // A password of an old version in the plain preferences moves into the secret store.
    engine::Prefs::setString("Name", "keeper");
    engine::Prefs::setString("Password", "kept-pass-99");
    {
        VkLoginSceneController& c = openLogin();
        EXPECT_EQ(c.inputFieldUserPassword->text(), "kept-pass-99");
        EXPECT_FALSE(engine::Prefs::hasKey("Password"));
    }
    VkLoginSceneController& c = openLogin();
    // The preference key is already gone, so on this second visit the password can only come from
    // the secret store.
    EXPECT_EQ(c.inputFieldUserPassword->text(), "kept-pass-99");
    EXPECT_EQ(allDataFiles().find("kept-pass-99"), std::string::npos);
    // Registered and logged in with another one: that is the one remembered.
    ASSERT_TRUE(connected(c));
    // The name is not filled in: "keeper" was stored above and already stands in its field.
    fill("InputFieldUserEmail", "keeper@example.org");
    fill("InputFieldUserPassword", "new-kept-pass");
    tap("RegisterButton");
    ASSERT_TRUE(dialogTitled(c, "Registration"));
    tap("RightButton");
    ASSERT_TRUE(runUntil([&] { return sceneName() == "HangarScene"; }));
    VkLoginSceneController& again = openLogin();
    // The visit after the log-in offers the password that was used for it, not the older one that
    // had been moved in.
    EXPECT_EQ(again.inputFieldUserPassword->text(), "new-kept-pass");
    // Removing the account forgets it.
    ASSERT_TRUE(connected(again));
    // No field is filled in before this call. Name, e-mail and password are what the device
    // remembered, and the server's acceptance shows that they belong together.
    again.OnRemoveUser();
    tap("RightButton");
    ASSERT_TRUE(dialogTitled(again, "Remove User"));
    VkLoginSceneController& last = openLogin();
    // An empty password and the placeholder name match a first run: the removal cleared the secret
    // store as well as the preferences.
    EXPECT_EQ(last.inputFieldUserPassword->text(), "");
    EXPECT_EQ(last.inputFieldName->text(), "username");
}

TEST_F(LoginSceneTest, RecoveryCodeFromTheMailChangesThePasswordAndTheNewOneLogsIn) {
    servertest::TestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    {
        servertest::TestClient client(server.port());
        ASSERT_TRUE(server.registerAndLogin(client, "forgetful", "forget@example.org", "old-password-1"));
    }
    useServer(server.port());
    engine::Prefs::setString("Name", "forgetful");
    engine::Prefs::setString("Email", "forget@example.org");
    VkLoginSceneController& c = openLogin();
    ASSERT_TRUE(connected(c));
    tap("ForgotPasswordButton");
    tap("RightButton"); // YES
    ASSERT_TRUE(dialogTitled(c, "Password Recovery"));
    tap("CenterButton");
    // Read after the recovery dialog has appeared, when the server has answered the request and
    // the mail is in its outbox.
    auto mails = server.onIo([&] { return server.store().outbox(10); });
    ASSERT_EQ(mails.size(), 1u);
    const auto at = mails[0].body.find("code is: ");
    ASSERT_NE(at, std::string::npos);
    // The searched text is 9 characters long and the code 10. If it were found at position 20, the
    // code would be characters 29 to 38.
    fill("InputFieldUPasswordCode", mails[0].body.substr(at + 9, 10));
    // For a password change this field holds the new password. It stays filled in, so the log-in
    // further down sends the new one without another fill.
    fill("InputFieldUserPassword", "brand-new-pass-2");
    tap("ChangePasswordButton");
    ASSERT_TRUE(dialogTitled(c, "Password Changed"));
    EXPECT_EQ(text(c), "Proceed to login with your new password.");
    tap("CenterButton");
    tap("LoginButton");
    ASSERT_TRUE(runUntil([&] { return sceneName() == "HangarScene"; }));
    EXPECT_EQ(VkPlayerSettings::PlayerName, "forgetful");
}

/// A raw peer as the account server: it answers what the test writes.
class RawServerTest : public LoginSceneTest {
protected:
    // The peer is a member and exists before SetUp runs, so its port is known here. It must be set
    // after the base class's SetUp, which could otherwise put its own server setting back.
    void SetUp() override {
        LoginSceneTest::SetUp();
        engine::Prefs::setString("Name", "raw_pilot");
        useServer(peer_.port());
    }
    /// The client's next request, skipping the version questions and keep-alives.
    std::optional<std::string> nextRequest(std::chrono::milliseconds timeout = 3s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            // Scene and peer share one thread: without a frame on each round the scene would
            // neither send its request nor handle what the peer wrote.
            tick();
            if (auto m = peer_.readMessage(5ms)) {
                // These arrive at moments a test doesn't choose. Skipping them goes back to the
                // deadline check, so a stream of keep-alives can't keep the loop going past the
                // timeout.
                if (m->rfind("VERSION", 0) == 0 || m->rfind("PING_REQ", 0) == 0) continue;
                return m;
            }
        }
        // Running out of time is an ordinary result: a test may expect nullopt to show that
        // nothing more was sent.
        return std::nullopt;
    }
    // Made anew for each test along with the fixture, so no connection or unread message carries
    // over.
    nettest::TestPeer peer_;
};

TEST_F(RawServerTest, OneRequestOfAKindAtATimeAndGarbageIsShownNotFatal) {
    VkLoginSceneController& c = openLogin();
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(connected(c));
    fill("InputFieldUserEmail", "raw@example.org");
    fill("InputFieldUserPassword", "raw-pass-123");
    tap("RegisterButton");
    tap("RegisterButton");
    EXPECT_EQ(nextRequest(), "REG_REQ::raw_pilot;;raw@example.org;;raw-pass-123");
    // The second press must have sent nothing; 300 ms of frames are allowed for a stray request to
    // show up.
    EXPECT_EQ(nextRequest(300ms), std::nullopt);

    // Garbage: shown in the status line until the next well-formed message.
    peer_.sendFrame("this is <b>no</b> message");
    ASSERT_TRUE(runUntil([&] { return c.statusText->text().find("ERROR_IN_MSG") != std::string::npos; }));
    // Each angle bracket becomes a space and the rest stays, so "<b>no</b>" turns into " b no /b "
    // and no tag from the peer reaches the status line.
    EXPECT_NE(c.statusText->text().find("this is  b no /b  message"), std::string::npos)
        << c.statusText->text();
    peer_.sendFrame("REG_RES::OK");
    ASSERT_TRUE(dialogTitled(c, "Registration"));
    // The dialog can open before the status line is written again, so one more frame passes before
    // it is checked.
    tick();
    EXPECT_EQ(c.statusText->text().find("ERROR_IN_MSG"), std::string::npos);
    // A second OK for nothing we asked changes nothing.
    peer_.sendFrame("REG_RES::FAILED;;USERNAME_TAKEN");
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(title(c), "Registration");

    // A log-in answer of four fields is a failure whose error is the fourth.
    tap("LeftButton"); // CLOSE
    tap("LoginButton");
    ASSERT_EQ(nextRequest(), "LOGIN_REQ::raw_pilot;;raw@example.org;;raw-pass-123");
    // The number of fields decides here, not the leading OK: with a fourth field the answer is
    // refused and the scene stays where it is.
    peer_.sendFrame("LOGIN_RES::OK;;7;;token;;ODD_EXTRA");
    ASSERT_TRUE(dialogTitled(c, "Login Failed"));
    EXPECT_NE(text(c).find("provided: ODD_EXTRA"), std::string::npos) << text(c);
    EXPECT_EQ(sceneName(), "LoginScene");
}

TEST_F(RawServerTest, NoAnswerTimesOutAndADroppedConnectionRecovers) {
    VkLoginSceneController& c = openLogin();
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(connected(c));
    tap("LoginButton");
    // Reading the request makes sure it has really gone out, so the silence that follows is a
    // missing answer and not a missing question.
    ASSERT_TRUE(nextRequest());
    // The server keeps silent: after the timeout a message, and the button works again.
    for (int i = 0; i < static_cast<int>(VkLoginSceneController::REQUEST_TIMEOUT_SECONDS * 50) + 5; ++i)
        tick();
    EXPECT_TRUE(c.vkDialogController->isOpen());
    EXPECT_EQ(title(c), "No Answer");
    // The timeout must also end the pending state, or the press after it would be ignored as a
    // repeat.
    EXPECT_FALSE(c.isPending("LOGIN"));
    tap("CenterButton");
    tap("LoginButton");
    ASSERT_TRUE(nextRequest());

    // The connection drops mid-request: the status says so, the client reconnects by itself.
    // (The reconnection may be quicker than a frame: the renewed connection is noticed all the same.)
    engine::LogCapture log;
    peer_.closeConnection();
    // Waits for the request to be given up rather than for a status text, which a quick
    // reconnection could replace before it is seen.
    ASSERT_TRUE(runUntil([&] { return !c.isPending("LOGIN"); }));
    EXPECT_TRUE(log.contains("login: connection lost while waiting"));
    ASSERT_TRUE(peer_.accept());
    ASSERT_TRUE(connected(c));
    tap("LoginButton");
    // The fields go out as they stand: the stored name, the placeholder "email" and an empty
    // password. The renewed connection must carry the new press and not repeat the lost one.
    EXPECT_EQ(nextRequest(), "LOGIN_REQ::raw_pilot;;email;;");
}

TEST_F(RawServerTest, OfflineDemoAndTheWebPages) {
    engine::LogCapture log;
    VkLoginSceneController& c = openLogin();
    tap("PrivacyButton");
    // The web pages are expected ten ports above the account server's, so a peer on port 5000
    // would give 5010.
    EXPECT_TRUE(log.contains("open URL http://127.0.0.1:" + std::to_string(peer_.port() + 10) +
                             "/integritetspolicygeneral.html"));
    // A demo the game never came back from: its level is put back at the next visit.
    engine::Prefs::setString("PractiseLevel", "demo");
    engine::Prefs::setString("PractiseLevelBeforeDemo", "hard");
    VkLoginSceneController& again = openLogin();
    EXPECT_EQ(engine::Prefs::getString("PractiseLevel"), "hard");
    (void)c;
    // Offline: the hangar with the start values; a second press loads nothing more.
    tap("OfflineButton");
    again.OnOffline();
    tick(2);
    EXPECT_EQ(sceneName(), "HangarScene");
    // Counted since the start of the test, so reopening the log-in scene adds nothing and the
    // second offline press is ignored.
    EXPECT_EQ(log.count("LoadNextScene"), 1);
    // "raw_pilot" is stored and stands in the name field, yet offline play keeps the start value
    // instead of taking it over.
    EXPECT_EQ(VkPlayerSettings::PlayerName, "UnknownName");
}

TEST_F(LoginSceneTest, TheHangarSendsADemoPlayerBackOnlyWithinTheDemo) {
    engine::Prefs::setString("PractiseLevel", "demo");
    engine::Prefs::setString("PractiseLevelBeforeDemo", "normal");
    // The level alone doesn't mark a running demo; this flag does, and the two halves of the test
    // differ in it.
    VkSessionState::demoFlight = true;
    ASSERT_TRUE(engine_->loadScene("HangarScene"));
    // A few frames let the hangar start, decide and hand over to the log-in scene.
    tick(3);
    EXPECT_EQ(sceneName(), "LoginScene");
    EXPECT_EQ(engine::Prefs::getString("PractiseLevel"), "normal");
    // The return clears the flag, so the second half begins without a demo although the level is
    // set to "demo" again.
    EXPECT_FALSE(VkSessionState::demoFlight);
    // Without a demo running (the last one ended with the game) the player stays.
    engine::Prefs::setString("PractiseLevel", "demo");
    ASSERT_TRUE(engine_->loadScene("HangarScene"));
    tick(3);
    EXPECT_EQ(sceneName(), "HangarScene");
    // The player stays, but "demo" is not kept as a level: it becomes "easy" here, not the
    // "normal" that the first return restored.
    EXPECT_EQ(engine::Prefs::getString("PractiseLevel"), "easy");
}

} // namespace
} // namespace logintest

// The account's whole life over loopback: refusals of bad registrations, log-in, handshake, settings,
// password reset through the mail outbox, password change, removal.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <fstream>

#include <gtest/gtest.h>

namespace servertest {
namespace {

// Refusals carry their error code as the last ";;" field, so this works however many fields stand
// before it.
std::string lastField(const std::string& payload) {
    return net::fields(payload).back();
}

// The tests are parameterised by store, so each body runs once per store and must not depend on
// which one it gets.
class AccountLifecycle : public BothStores {};

// One account is registered first so that the last two cases have a name and an address to collide
// with. Both collide in different letter case, which shows that uniqueness ignores case. All cases
// use one connection, so a refusal must also leave it usable.
TEST_P(AccountLifecycle, RegistrationRefusalsNameTheError) {
    TestServer s;
    ASSERT_TRUE(s.ok()) << s.error();
    TestClient c(s.port());
    ASSERT_TRUE(s.registerAndLogin(c, "taken_name", "taken@example.com"));
    struct Case {
        std::string payload;
        std::string error;
    } cases[] = {
        {";;a@example.com;;password123", "USERNAME_MISSING"},
        {"  ;;a@example.com;;password123", "USERNAME_MISSING"},
        {"ab;;a@example.com;;password123", "USERNAME_INVALID"},
        {"Robert'); DROP TABLE accounts;--;;a@example.com;;password123", "USERNAME_INVALID"},
        {"name with space;;a@example.com;;password123", "USERNAME_INVALID"},
        {"SYSTEM.DRONE;;a@example.com;;password123", "USERNAME_RESERVED"},
        {"system_x;;a@example.com;;password123", "USERNAME_RESERVED"},
        {"newpilot;;;;password123", "EMAIL_MISSING"},
        // ";;" inside a name only splits the fields: the rest is read as the next ones.
        {"evil;;name;;e@example.com;;password123", "EMAIL_INVALID"},
        {"a;;b@example.com;;password123", "USERNAME_INVALID"},
        {"newpilot;;not-an-address;;password123", "EMAIL_INVALID"},
        {"newpilot;;a@b;;password123", "EMAIL_INVALID"},
        {"newpilot;;x' OR '1'='1@example.com;;password123", "EMAIL_INVALID"},
        {"newpilot;;a@example.com;;", "PASSWORD_MISSING"},
        {"newpilot;;a@example.com;;short", "PASSWORD_INVALID"},
        {"TAKEN_NAME;;other@example.com;;password123", "USERNAME_TAKEN"},
        {"newpilot;;TAKEN@example.com;;password123", "EMAIL_TAKEN"},
    };
    for (const Case& k : cases) {
        auto r = c.request("REG_REQ::" + k.payload, "REG_RES");
        // Stops here when no reply came, since the next lines dereference it.
        ASSERT_TRUE(r) << k.payload;
        EXPECT_EQ(net::fields(*r)[0], "FAILED") << k.payload;
        EXPECT_EQ(lastField(*r), k.error) << k.payload;
    }
    // Nothing of the refused attempts was stored.
    for (const char* name : {"newpilot", "evil", "a"})
        EXPECT_FALSE(s.onIo([&] { return s.store().accountByName(name).has_value(); })) << name;
    // The counterpart to the loop above: the same lookup does find a stored account, so the misses
    // there mean something.
    EXPECT_TRUE(s.onIo([&] { return s.store().accountByName("taken_name").has_value(); }));
}

// Two connections take part: `c` registers and logs in with the password, `other` proves itself by
// id and token alone. The steps build on each other, since the later ones use the first log-in's
// token and read back the preferences written before.
TEST_P(AccountLifecycle, LoginHandshakeSettingsAndRefusals) {
    TestServer s;
    ASSERT_TRUE(s.ok()) << s.error();
    TestClient c(s.port());
    // Pushed on connect.
    ASSERT_TRUE(c.payloadOf("GAME_TIME"));
    // A message that never arrives becomes an empty string and fails the comparison instead of
    // throwing.
    EXPECT_EQ(c.payloadOf("ONLINE_MAP_INFO").value_or(""), "Furball;;0");

    EXPECT_EQ(c.request("VERSION_REQ::UNKNOWN;;UNKNOWN", "VERSION_RES"), "OK;;3.1");
    EXPECT_EQ(net::fields(c.request("VERSION_INFO_REQ::UNKNOWN;;UNKNOWN", "VERSION_INFO_RES").value()).size(),
              2u);

    // The password holds both the field separator and a space, so it survives only if the server
    // takes everything after the second ";;" as the password.
    auto login = s.registerAndLogin(c, "Pilot_One", "one@example.com", "pass;;word 1");
    ASSERT_TRUE(login);
    // The made-up token used further down also has 32 characters, so its refusal comes from its
    // value and not its length.
    EXPECT_EQ(login->token.size(), 32u);

    // An empty name gets its own error, but a wrong password, a wrong address and an unknown name
    // all give LOGIN_FAILED, so the reply doesn't tell which part was wrong.
    EXPECT_EQ(lastField(c.request("LOGIN_REQ::;;one@example.com;;x", "LOGIN_RES").value()),
              "USERNAME_MISSING");
    EXPECT_EQ(lastField(c.request("LOGIN_REQ::Pilot_One;;one@example.com;;wrong-pass", "LOGIN_RES").value()),
              "LOGIN_FAILED");
    EXPECT_EQ(
        lastField(c.request("LOGIN_REQ::Pilot_One;;two@example.com;;pass;;word 1", "LOGIN_RES").value()),
        "LOGIN_FAILED");
    EXPECT_EQ(lastField(c.request("LOGIN_REQ::nobody;;one@example.com;;pass;;word 1", "LOGIN_RES").value()),
              "LOGIN_FAILED");
    // Names compare without case; the password keeps its ";;".
    auto again = c.request("LOGIN_REQ::pilot_one;;ONE@example.com;;pass;;word 1", "LOGIN_RES");
    ASSERT_TRUE(again);
    EXPECT_EQ(net::fields(*again).size(), 3u);

    TestClient other(s.port());
    // This token is from the first log-in, so the second one must not have ended that session. The
    // reply carries the name as registered, not in the lower case used for the second log-in.
    EXPECT_EQ(other.request("PL_REQ::" + login->auth(), "PL_RES"), "OK;;Pilot_One;;" + login->id);
    // A failed handshake must not cut the connection or spoil it: the requests below continue on
    // it with the real token.
    EXPECT_EQ(
        net::fields(other.request("PL_REQ::" + login->id + ";;0123456789abcdef0123456789abcdef", "PL_RES")
                        .value())[0],
        "FAILED");

    auto settings = other.request("PLAYER_SETTINGS_REQ::" + login->auth(), "PLAYER_SETTINGS_RES");
    ASSERT_TRUE(settings);
    // The leading newline ties each match to the start of a line, so a longer key ending in the
    // same text doesn't count.
    for (const char* line : {"\nCurrent;;Aircraft;;PUP_TRN", "\nPlayer;;Funds;;500", "\nPlayer;;Gold;;5",
                             "\nPlayer;;Fuel;;10", "\nPlayer;;Rank;;1", "\nAircraft;;PUP_TRN;;1|1|1",
                             "\nEngineMinutes;;PUP_TRN;;0", "\nPlayer;;SquadTag;;"})
        EXPECT_NE(settings->find(line), std::string::npos) << line;
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(settings->rfind("OK;;", 0), 0u);

    // Preferences of every section are stored as two-decimal values and come back in the text.
    const std::pair<std::string, std::string> prefs[] = {
        {"StickSetting;;PUP_TRN;;0,80|1|0.5|0.70|0.5", "StickSetting;;PUP_TRN;;0.80|1.00|0.50|0.70|0.50"},
        {"TiltSetting;;CAMEL;;0.6|0.7", "TiltSetting;;CAMEL;;0.60|0.70"},
        {"Camera;;Scale;;1.5", "Camera;;Scale;;1.50"},
        {"Camera;;PadlockScale;;2", "Camera;;PadlockScale;;2.00"},
        {"Camera;;Fov;;70", "Camera;;Fov;;70.00"},
        {"Camera;;PadlockFov;;55", "Camera;;PadlockFov;;55.00"},
        {"AutoPilot;;Mix;;0.25", "AutoPilot;;Mix;;0.25"},
        {"Control;;Mode;;TILT", "Control;;Mode;;TILT"},
        {"Gui;;Mode;;ADV", "Gui;;Mode;;ADV"},
        {"Player;;EmailNotification;;OFF", "Player;;EmailNotification;;OFF"},
        {"Current;;Aircraft;;PUP_TRN", "Current;;Aircraft;;PUP_TRN"},
    };
    // The first half of a pair is sent, the second is the line expected later. For example
    // "0,80|1|0.5" comes back as "0.80|1.00|0.50": a decimal comma is accepted and whole numbers
    // gain decimals, while words such as TILT stay as they are.
    for (const auto& [update, line] : prefs)
        EXPECT_EQ(other.request("PLAYER_SETTINGS_UPDATE_REQ::" + login->auth() + ";;" + update,
                                "PLAYER_SETTINGS_UPDATE_RES"),
                  "OK")
            << update;
    // The refusals cover malformed values (two stick numbers where five were accepted, "abc" for a
    // number), values out of range (a Fov of 9000), unknown names, and entries a player may read
    // but not write, such as engine minutes, aircraft levels and the squadron tag.
    const char* refused[] = {"StickSetting;;PUP_TRN;;0.8|1",
                             "StickSetting;;NOPE;;1|1|1|1",
                             "Camera;;Fov;;9000",
                             "AutoPilot;;Mix;;abc",
                             "Control;;Mode;;JOYSTICK",
                             "Current;;Aircraft;;CAMEL",
                             "EngineMinutes;;PUP_TRN;;0",
                             "Aircraft;;PUP_TRN;;3|3|3",
                             "Player;;SquadTag;;X",
                             "Secret;;Key;;1",
                             "Player;;EmailNotification;;MAYBE"};
    for (const char* update : refused)
        EXPECT_EQ(net::fields(other
                                  .request("PLAYER_SETTINGS_UPDATE_REQ::" + login->auth() + ";;" + update,
                                           "PLAYER_SETTINGS_UPDATE_RES")
                                  .value())[0],
                  "FAILED")
            << update;
    // Read only after the refusals, so it also shows that they changed nothing: Fov must still be
    // 70.00 after the attempt to set 9000.
    settings = other.request("PLAYER_SETTINGS_REQ::" + login->auth(), "PLAYER_SETTINGS_RES");
    for (const auto& [update, line] : prefs)
        EXPECT_NE(settings->find("\n" + line), std::string::npos) << line;
    EXPECT_EQ(settings->find("Aircraft;;PUP_TRN;;3|3|3"), std::string::npos);

    auto table = other.request("GAME_SETTINGS_REQ::" + login->auth(), "GAME_SETTINGS_RES");
    ASSERT_TRUE(table);
    // The tabs around the key make it match as a whole column, so "Firerate3" wouldn't be
    // satisfied by a longer key that starts the same way.
    for (const char* key : {"Cost\tAircraft1Funds\t", "Cost\tAmmo3Gold\t", "Cost\tCreateSquadRank\t",
                            "Cost\tJoinSquadGold\t", "Upgrade\tFirerate3\t", "Upgrade\tEngine2\t"})
        EXPECT_NE(table->find(key), std::string::npos) << key;
}

// Both halves of the forged pair are genuine, but they belong to different accounts. Connection
// `b` is also logged in as Bob, so neither a known token nor an earlier log-in on the connection
// may stand in for a matching pair. Reading, handshake, update and purchase are each tried.
TEST_P(AccountLifecycle, ATokenProvesOnlyItsOwnAccount) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    TestClient a(s.port()), b(s.port());
    auto la = s.registerAndLogin(a, "alice", "alice@example.com");
    auto lb = s.registerAndLogin(b, "bob_b", "bob@example.com");
    ASSERT_TRUE(la && lb);
    // Bob's token with Alice's id.
    std::string forged = la->id + ";;" + lb->token;
    EXPECT_EQ(lastField(b.request("PLAYER_SETTINGS_REQ::" + forged, "PLAYER_SETTINGS_RES").value()),
              "SESSION_INVALID");
    EXPECT_EQ(net::fields(b.request("PL_REQ::" + forged, "PL_RES").value())[0], "FAILED");
    EXPECT_EQ(net::fields(b.request("PLAYER_SETTINGS_UPDATE_REQ::" + forged + ";;Player;;Fuel;;9",
                                    "PLAYER_SETTINGS_UPDATE_RES")
                              .value())[0],
              "FAILED");
    EXPECT_EQ(net::fields(b.request("AC_PURCHASE_REQ::" + forged + ";;PUP", "AC_PURCHASE_RES").value())[0],
              "FAILED");
    // 10 is the fuel a new account starts with, so the forged update to 9 left no trace.
    EXPECT_EQ(s.onIo([&] { return s.store().accountByName("alice")->fuel; }), 10);
}

// The server's clock is moved forward instead of waiting. Connection `d` completes its handshake
// while the token is valid and `e` only tries afterwards, which covers both a remembered session
// and a fresh one.
TEST_P(AccountLifecycle, TokensExpire) {
    auto cfg = testConfig();
    cfg.tokenLifetimeMinutes = 5;
    TestServer s(cfg);
    TestClient c(s.port());
    auto l = s.registerAndLogin(c, "shortlived", "short@example.com");
    ASSERT_TRUE(l);
    TestClient d(s.port());
    EXPECT_EQ(net::fields(d.request("PL_REQ::" + l->auth(), "PL_RES").value())[0], "OK");
    // Six minutes is just past the five-minute lifetime set above.
    s.advance(std::chrono::minutes(6));
    // The connection that held the handshake is told to repeat it, and the repeat fails.
    EXPECT_EQ(lastField(d.request("PLAYER_SETTINGS_REQ::" + l->auth(), "PLAYER_SETTINGS_RES").value()),
              "SESSION_INVALID");
    // This message comes in addition to the refusal that answered the request.
    EXPECT_TRUE(d.payloadOf("AUT_RES"));
    TestClient e(s.port());
    EXPECT_EQ(net::fields(e.request("PL_REQ::" + l->auth(), "PL_RES").value())[0], "FAILED");
}

// The order matters: the failed changes come before the good one to show that they don't use up
// the code, and the old session and password are tried only once the new password is set.
TEST_P(AccountLifecycle, PasswordResetChangeAndRemoval) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    TestClient c(s.port());
    auto l = s.registerAndLogin(c, "forgetful", "forget@example.com", "old-password");
    ASSERT_TRUE(l);
    // The same answer for unknown addresses; only a real account gets mail.
    EXPECT_EQ(c.request("PSWRESET_REQ::nobody@example.com", "PSWRESET_RES"), "OK");
    EXPECT_EQ(lastField(c.request("PSWRESET_REQ::bad address", "PSWRESET_RES").value()), "EMAIL_INVALID");
    EXPECT_EQ(c.request("PSWRESET_REQ::forget@example.com", "PSWRESET_RES"), "OK");
    auto mails = s.onIo([&] { return s.store().outbox(10); });
    // Two well-formed requests were made, so a single mail means the unknown address produced
    // none.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].recipient, "forget@example.com");
    // The marker is 9 characters long, so the 10-character code starts at `at + 9`. Without the
    // check below, a missing marker would wrap around to offset 8 and cut out unrelated text.
    auto at = mails[0].body.find("code is: ");
    ASSERT_NE(at, std::string::npos);
    std::string code = mails[0].body.substr(at + 9, 10);
    // Only the code's digest is stored.
    auto stored = s.onIo([&] { return s.store().resetCode(std::stoll(l->id)); });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->codeHash.find(code), std::string::npos);

    // The wrong code has 10 characters like a real one, so it fails on its value and not its
    // length.
    EXPECT_EQ(
        lastField(c.request("PSWCHANGE_REQ::forget@example.com;;new-password;;WRONGCODE1", "PSWCHANGE_RES")
                      .value()),
        "CODE_INVALID");
    // The code is right but the password too short. The code has to survive this, because the next
    // request succeeds with it.
    EXPECT_EQ(
        lastField(c.request("PSWCHANGE_REQ::forget@example.com;;short;;" + code, "PSWCHANGE_RES").value()),
        "PASSWORD_INVALID");
    EXPECT_EQ(c.request("PSWCHANGE_REQ::forget@example.com;;new-password;;" + code, "PSWCHANGE_RES"), "OK");
    // Used once; old sessions end with the old password.
    EXPECT_EQ(
        lastField(
            c.request("PSWCHANGE_REQ::forget@example.com;;other-password;;" + code, "PSWCHANGE_RES").value()),
        "CODE_INVALID");
    // This connection logged in before the change, and even so its token no longer works.
    EXPECT_EQ(lastField(c.request("PLAYER_SETTINGS_REQ::" + l->auth(), "PLAYER_SETTINGS_RES").value()),
              "SESSION_INVALID");
    EXPECT_EQ(
        lastField(c.request("LOGIN_REQ::forgetful;;forget@example.com;;old-password", "LOGIN_RES").value()),
        "LOGIN_FAILED");
    EXPECT_EQ(
        net::fields(
            c.request("LOGIN_REQ::forgetful;;forget@example.com;;new-password", "LOGIN_RES").value())[0],
        "OK");

    // Removal asks for the current password; the old one is refused and leaves the account in
    // place for the next request.
    EXPECT_EQ(
        lastField(c.request("REMOVE_REQ::forgetful;;forget@example.com;;old-password", "REMOVE_RES").value()),
        "LOGIN_FAILED");
    EXPECT_EQ(c.request("REMOVE_REQ::forgetful;;forget@example.com;;new-password", "REMOVE_RES"), "OK");
    EXPECT_FALSE(s.onIo([&] { return s.store().accountByName("forgetful").has_value(); }));
    // A removed account answers just like a name that never existed.
    EXPECT_EQ(
        lastField(c.request("LOGIN_REQ::forgetful;;forget@example.com;;new-password", "LOGIN_RES").value()),
        "LOGIN_FAILED");
}

// The error differs from the one for a wrong code, so the server must still know the code after it
// has run out. The configured lifetime has to be below the 31 minutes skipped here.
TEST_P(AccountLifecycle, ResetCodesExpire) {
    TestServer s;
    TestClient c(s.port());
    ASSERT_TRUE(s.registerAndLogin(c, "slowpoke", "slow@example.com"));
    EXPECT_EQ(c.request("PSWRESET_REQ::slow@example.com", "PSWRESET_RES"), "OK");
    auto mails = s.onIo([&] { return s.store().outbox(1); });
    ASSERT_EQ(mails.size(), 1u);
    std::string code = mails[0].body.substr(mails[0].body.find("code is: ") + 9, 10);
    s.advance(std::chrono::minutes(31));
    EXPECT_EQ(
        lastField(
            c.request("PSWCHANGE_REQ::slow@example.com;;new-password;;" + code, "PSWCHANGE_RES").value()),
        "CODE_EXPIRED");
}

// The limit is lowered to 3 so that the loop uses it up exactly: guesses 0, 1 and 2 still get the
// ordinary refusal, and only the fourth attempt meets the throttle. The successful log-in during
// registration must not count towards it.
TEST_P(AccountLifecycle, FailedLoginsAreThrottledPerAccount) {
    auto cfg = testConfig();
    cfg.loginFailuresPerAccount = 3;
    TestServer s(cfg);
    TestClient c(s.port());
    ASSERT_TRUE(s.registerAndLogin(c, "target", "target@example.com"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lastField(c.request("LOGIN_REQ::target;;target@example.com;;guess" + std::to_string(i),
                                      "LOGIN_RES")
                                .value()),
                  "LOGIN_FAILED");
    // Even the right password waits until the failures age out.
    EXPECT_EQ(lastField(c.request("LOGIN_REQ::target;;target@example.com;;password123", "LOGIN_RES").value()),
              "TOO_MANY_ATTEMPTS");
    // One second more than the throttle period, so that even the latest failure has aged out.
    s.advance(std::chrono::seconds(cfg.loginThrottleSeconds + 1));
    EXPECT_EQ(
        net::fields(c.request("LOGIN_REQ::target;;target@example.com;;password123", "LOGIN_RES").value())[0],
        "OK");
}

// `tee` stands in for a mail program: it copies its standard input to the file, where the test can
// read what was delivered. The directory is declared before the server and so is destroyed after
// it, keeping the file's place valid while mail may still be written.
TEST_P(AccountLifecycle, MailCommandGetsTheMailOnItsInput) {
    TempDir dir;
    auto cfg = testConfig();
    auto file = dir.path() / "mail.txt";
    cfg.mailCommand = {"tee", file.string()};
    TestServer s(cfg);
    TestClient c(s.port());
    ASSERT_TRUE(s.registerAndLogin(c, "mailer", "mailer@example.com"));
    EXPECT_EQ(c.request("PSWRESET_REQ::mailer@example.com", "PSWRESET_RES"), "OK");
    bool sent = false;
    // Delivery isn't finished when the reply arrives, so the outbox is polled, for about 10
    // seconds at most (200 rounds of 50 ms). The emptiness test comes first because element 0 is
    // read right after it.
    for (int i = 0; i < 200 && !sent; ++i) {
        sent = s.onIo([&] { return !s.store().outbox(1).empty() && s.store().outbox(1)[0].sent; });
        if (!sent) std::this_thread::sleep_for(50ms);
    }
    // The file is read only after the mail is marked as sent, since before that it could be
    // missing or incomplete.
    ASSERT_TRUE(sent);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("To: mailer@example.com\n"), std::string::npos);
    EXPECT_NE(text.find("Your reset code is: "), std::string::npos);
    // Once delivered, the code is nowhere in the database any more.
    auto kept = s.onIo([&] { return s.store().outbox(1); });
    // The outbox entry itself stays after delivery; only its text is replaced.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].body.find("reset code"), std::string::npos);
}

// Without this instantiation the TEST_P bodies above would be compiled but never run.
VELKOR_BOTH_STORES(AccountLifecycle);

} // namespace
} // namespace servertest

/*
 * Pins down how the player's settings travel: text from the server is parsed into static members,
 * and the store functions turn those members back into messages. Parsing tests build a payload
 * with the settings helper, pass it to update and read the members; storing tests set the members,
 * collect the messages through the fixture's sink and compare them exactly. Because all values are
 * static, the fixture's reset matters, and loops over several cases reset or clear what they
 * touch. The order of numbers on the wire differs from the order of fields in the stick and tilt
 * types, which several cases fix in both directions.
 */
#include "SessionTestSupport.hpp"

#include <clocale>
#include <locale>
#include <sstream>

namespace {

using P = VkPlayerSettings;
using Stick = P::StickSetting;
using Tilt = P::TiltSetting;

// Builds a payload as update expects it: the "OK;;" status first, then one entry per line, each
// ended by a line break.
std::string settings(std::initializer_list<const char*> lines) {
    std::string s = "OK;;";
    for (const char* l : lines) s += std::string(l) + "\n";
    return s;
}

TEST_F(SessionTest, StartValues) {
    // The fixture has already put "42" and "tok" in the identity fields, so they must be reset
    // again before the start values can be checked.
    P::resetToStartValues();
    EXPECT_EQ(P::PlayerName, "UnknownName");
    EXPECT_EQ(P::PlayerId, "UnknownId");
    EXPECT_EQ(P::PlayerToken, "UnknownToken");
    EXPECT_EQ(P::CurrentAircraft, "UnknownAircraft");
    EXPECT_EQ(P::CurrentTeam, "ALPHA");
    EXPECT_EQ(P::TEAM_BRAVO, "BRAVO");
    EXPECT_EQ(P::EmailNotification, "ON");
    EXPECT_EQ(P::cameraFov, 60.0f);
    EXPECT_EQ(P::autoPilotMix, 0.5f);
    EXPECT_TRUE(P::useUppgrades);
    EXPECT_EQ(Stick{}, (Stick{1, 1, 1, 1, 0.5f}));
    EXPECT_EQ(Tilt{}, (Tilt{0.6f, 0.6f}));
}

// The getters insert a missing aircraft and return a reference to the stored entry, which is why
// reading changes the maps and the throttle can be changed through the result.
TEST_F(SessionTest, MissingEntriesAreAddedWithTheirDefaults) {
    EXPECT_EQ(P::getStickSetting("PUP"), (Stick{1, 1, 1, 1, 0.5f}));
    EXPECT_EQ(P::getTiltSetting("PUP"), (Tilt{1, 1})); // not the object's own 0.6
    EXPECT_EQ(P::stickSettings.count("PUP"), 1u);
    EXPECT_EQ(P::tiltSettings.count("PUP"), 1u);
    P::getStickSetting("PUP").throttle = 0.3f; // changed in place
    EXPECT_EQ(P::stickSettings["PUP"].throttle, 0.3f);
    P::setTiltSetting("PUP", Tilt{0.2f, 0.4f});
    EXPECT_EQ(P::getTiltSetting("PUP"), (Tilt{0.2f, 0.4f}));
}

// An empty upgrade field becomes "1|1|1". The first line for an aircraft wins, and the list keeps
// the order in which the lines arrived.
TEST_F(SessionTest, AircraftLines) {
    P::update(settings(
        {"Current;;Aircraft;;CAMEL", "Aircraft;;CAMEL;;", "Aircraft;;PUP;;2|1|3", "Aircraft;;CAMEL;;3|3|3"}));
    EXPECT_EQ(P::CurrentAircraft, "CAMEL");
    EXPECT_EQ(P::AircraftList, (std::vector<std::string>{"CAMEL", "PUP"}));
    EXPECT_EQ(P::AircraftUpgrades["CAMEL"], "1|1|1"); // the second CAMEL line is ignored
    EXPECT_EQ(P::AircraftUpgrades["PUP"], "2|1|3");
}

TEST_F(SessionTest, StickAndTiltLines) {
    struct Case {
        const char* line;
        bool applied;
        Stick stick;
    };
    // The wire order is not the field order: the parts on the wire fill the third, fourth, second,
    // first and fifth field. So 0.80|1.00|0.50|0.70 becomes {0.7, 0.5, 0.8, 1.0, 0.5}, where the
    // last 0.5 is the default for a missing fifth part. A sixth part is ignored.
    const Case cases[] = {
        {"StickSetting;;PUP;;0,80|1,00|0,50|0,70", true, {0.7f, 0.5f, 0.8f, 1.0f, 0.5f}},
        {"StickSetting;;PUP;;0.80|1.00|0.50|0.70|0.30", true, {0.7f, 0.5f, 0.8f, 1.0f, 0.3f}},
        {"StickSetting;;PUP;;0.1|0.2|0.3|0.4|0.5|9", true, {0.4f, 0.3f, 0.1f, 0.2f, 0.5f}},
        {"StickSetting;;PUP;;0.80|1.00|0.50", false, {}},
        {"StickSetting;;PUP;;0.80|x|0.50|0.70", false, {}},
        {"StickSetting;;PUP;;0.80|1.00|0.50|0.70|bad", false, {}},
        {"StickSetting;;PUP;;", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        P::stickSettings.clear();
        // The nines are a marker that no line contains. After a refused line they must all still
        // be there, which shows that an entry is applied whole or not at all: in
        // "0.80|x|0.50|0.70" even the good parts are dropped.
        P::setStickSetting("PUP", Stick{9, 9, 9, 9, 9});
        P::update(settings({c.line}));
        EXPECT_EQ(P::stickSettings["PUP"], c.applied ? c.stick : (Stick{9, 9, 9, 9, 9}));
    }
    P::update(settings({"TiltSetting;;CAMEL;;0,25|0.75"}));
    EXPECT_EQ(P::tiltSettings["CAMEL"], (Tilt{0.75f, 0.25f})); // elevator first, then aileron
    // One part is too few for a tilt entry, so the values from the update before it must stay.
    P::update(settings({"TiltSetting;;CAMEL;;0.5"}));
    EXPECT_EQ(P::tiltSettings["CAMEL"], (Tilt{0.75f, 0.25f}));
}

TEST_F(SessionTest, ScalarLines) {
    struct Case {
        const char* line;
        std::function<bool()> check;
    };
    // Whole numbers may have spaces around them but nothing else: "12x", "1.5" and a number too
    // large for the field leave 0. Decimals take a comma or a point, and words or NaN leave the
    // start value. A line with too few or too many fields, or with an unknown name, changes
    // nothing.
    const Case cases[] = {
        {"Player;;Funds;;1500", [] { return P::Funds == 1500; }},
        {"Player;;Gold;; -3 ", [] { return P::Gold == -3; }},
        {"Player;;Fuel;;12x", [] { return P::Fuel == 0; }},
        {"Player;;Rank;;99999999999", [] { return P::Rank == 0; }},
        {"Player;;Fuel;;1.5", [] { return P::Fuel == 0; }},
        {"Player;;SquadTag;;[RFC]", [] { return P::CurrentSquadronTag == "[RFC]"; }},
        {"Player;;SquadName;;Royal Flyers", [] { return P::CurrentSquadronName == "Royal Flyers"; }},
        {"Player;;SquadRole;;XO", [] { return P::CurrentSquadronRole == "XO"; }},
        {"Player;;EmailNotification;;OFF", [] { return P::EmailNotification == "OFF"; }},
        {"Player;;FlightSchool;;1|2|", [] { return P::flightSchool == "1|2|"; }},
        {"Player;;Challanges;;1|", [] { return P::challanges == "1|"; }},
        {"EngineMinutes;;PUP;;75", [] { return P::engineMinutes["PUP"] == 75; }},
        {"EngineMinutes;;CAMEL;;lots", [] { return P::engineMinutes["CAMEL"] == 0; }},
        {"Camera;;Scale;;1,50", [] { return P::cameraScale == 1.5f; }},
        {"Camera;;PadlockScale;;2.25", [] { return P::cameraPadlockScale == 2.25f; }},
        {"Camera;;Fov;;75", [] { return P::cameraFov == 75.0f; }},
        {"Camera;;PadlockFov;;wide", [] { return P::cameraPadlockFov == 60.0f; }},
        {"Camera;;Fov;;NaN", [] { return P::cameraFov == 60.0f; }},
        {"AutoPilot;;Mix;;0,3", [] { return P::autoPilotMix == 0.3f; }},
        {"Control;;Mode;;TILT", [] { return P::currentControlMode == P::CONTROL_MODE_TILT; }},
        {"Control;;Mode;;anything", [] { return P::currentControlMode == P::CONTROL_MODE_TILT; }},
        {"Gui;;Mode;;ADV", [] { return P::currentGuiMode == P::GUI_MODE_ADV; }},
        {"Player;;Funds;;100;;extra", [] { return P::Funds == 0; }},
        {"Player;;Funds", [] { return P::Funds == 0; }},
        {"Unknown;;Funds;;100", [] { return P::Funds == 0; }},
        {"Player;;Money;;100", [] { return P::Funds == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row starts from the start values; otherwise a refused line could seem to fail
        // because of a value set by an earlier row.
        P::resetToStartValues();
        P::update(settings({c.line}));
        EXPECT_TRUE(c.check());
    }
    P::update(settings({"Control;;Mode;;PAD", "Gui;;Mode;;STD"}));
    EXPECT_EQ(P::currentControlMode, P::CONTROL_MODE_PAD);
    EXPECT_EQ(P::currentGuiMode, P::GUI_MODE_STD);
}

TEST_F(SessionTest, MalformedLinesAreSkippedAndTheRestApplies) {
    // The first entry follows "OK;;" on the same line. The rest mixes blank lines, lines with too
    // few fields, a line of empty fields and a bad number, with a good Gold line among them to
    // show that parsing goes on.
    P::update("OK;;Player;;Funds;;10\n\ngarbage\nPlayer;;Gold\n;;;;\nPlayer;;Gold;;5\nCamera;;Fov;;x\n");
    EXPECT_EQ(P::Funds, 10);
    EXPECT_EQ(P::Gold, 5);
    EXPECT_EQ(P::cameraFov, 60.0f);
}

TEST_F(SessionTest, PlayerLinesGoToTheDebugLog) {
    log.clear();
    // Only the Player lines are expected in the log, written with spaces in place of the `;;`
    // separators. The Camera line between them must leave no trace.
    P::update(settings({"Player;;Funds;;10", "Camera;;Fov;;70", "Player;;SquadTag;;ABC"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Player Funds 10", "Player SquadTag ABC"}));
}

// The aircraft list and upgrades are rebuilt from each text, so a text without Aircraft lines
// leaves them empty. Camera and stick values stay until a line replaces them.
TEST_F(SessionTest, ASecondTextResetsOnlyTheAircraft) {
    P::update(settings({"Aircraft;;PUP;;2|2|2", "Camera;;Fov;;80", "StickSetting;;PUP;;0.1|0.2|0.3|0.4"}));
    P::update(settings({"Player;;Funds;;1"}));
    EXPECT_TRUE(P::AircraftList.empty());
    EXPECT_TRUE(P::AircraftUpgrades.empty());
    EXPECT_EQ(P::cameraFov, 80.0f);
    EXPECT_EQ(P::stickSettings.count("PUP"), 1u);
}

TEST_F(SessionTest, StoreOperationsSendTheirMessagesInOrder) {
    // Every stored message begins with the player id and token, here the values set by the
    // fixture.
    const std::string pre = "PLAYER_SETTINGS_UPDATE_REQ::42;;tok;;";
    // PUP is set before CAMEL on purpose: the messages are expected in order of the aircraft tag,
    // not in the order of the calls.
    P::setStickSetting("PUP", Stick{0.7f, 0.5f, 0.8f, 1.0f, 0.5f});
    P::setStickSetting("CAMEL", Stick{1, 1, 1, 1, 0.25f});
    P::setTiltSetting("PUP", Tilt{0.3f, 0.9f});
    P::EmailNotification = "OFF";
    P::flightSchool = "1|";
    P::challanges = "";
    P::cameraScale = 1.5f;
    P::cameraPadlockScale = 2;
    P::cameraFov = 72.456f;
    // As a float, 55.555 is held slightly above its decimal value, so two decimals give 55.56.
    // Likewise 72.456 gives 72.46.
    P::cameraPadlockFov = 55.555f;
    P::autoPilotMix = 0.333f;
    P::currentControlMode = P::CONTROL_MODE_TILT;
    P::currentGuiMode = P::GUI_MODE_ADV;
    P::Funds = 1200;
    P::Gold = -4;
    P::Fuel = 7;
    P::Rank = 3;
    P::CurrentAircraft = "SE5A";

    struct Case {
        const char* name;
        // All store functions share this signature, so one loop can run them. They read the static
        // members set above and use the sink only for output.
        void (*store)(const P::MessageSink&);
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"stick",
         P::storeStickSettings,
         {pre + "StickSetting;;CAMEL;;1.00|1.00|1.00|1.00|0.25",
          pre + "StickSetting;;PUP;;0.80|1.00|0.50|0.70|0.50"}},
        {"tilt", P::storeTiltSettings, {pre + "TiltSetting;;PUP;;0.90|0.30"}}, // elevator, aileron
        {"misc",
         P::storePlayerMiscSettings,
         {pre + "Player;;EmailNotification;;OFF", pre + "Player;;FlightSchool;;1|",
          pre + "Player;;Challanges;;"}},
        {"camera",
         P::storeCameraSettings,
         {pre + "Camera;;Scale;;1.50", pre + "Camera;;PadlockScale;;2.00", pre + "Camera;;Fov;;72.46",
          pre + "Camera;;PadlockFov;;55.56"}},
        {"autopilot", P::storeAutoPilotSettings, {pre + "AutoPilot;;Mix;;0.33"}},
        {"control", P::storeControlModeSetting, {pre + "Control;;Mode;;TILT"}},
        {"gui", P::storeGuiModeSetting, {pre + "Gui;;Mode;;ADV"}},
        {"funds", P::storeFundsSetting, {pre + "Player;;Funds;;1200"}},
        {"gold", P::storeGoldSetting, {pre + "Player;;Gold;;-4"}},
        {"fuel", P::storeFuelSetting, {pre + "Player;;Fuel;;7"}},
        {"rank", P::storeRankSetting, {pre + "Player;;Rank;;3"}},
        {"aircraft", P::storeCurrentAircraftSetting, {pre + "Current;;Aircraft;;SE5A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the messages of earlier rows would be counted with those of the current
        // one.
        sent.clear();
        c.store(sink());
        EXPECT_EQ(sent, c.messages);
    }
    // The table covered TILT and ADV; this covers the other value of each mode.
    P::currentControlMode = P::CONTROL_MODE_PAD;
    P::currentGuiMode = P::GUI_MODE_STD;
    sent.clear();
    P::storeControlModeSetting(sink());
    P::storeGuiModeSetting(sink());
    EXPECT_EQ(sent, (std::vector<std::string>{pre + "Control;;Mode;;PAD", pre + "Gui;;Mode;;STD"}));
}

// The token is a credential: the log line must show *** in its place, while the message that is
// sent keeps the real one.
TEST_F(SessionTest, StoreFuelAlsoWritesTheDebugLog) {
    P::Fuel = 9;
    log.clear();
    P::storeFuelSetting(sink());
    // Stops the test here if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "storeFuelSetting PLAYER_SETTINGS_UPDATE_REQ::42;;***;;Player;;Fuel;;9");
    EXPECT_EQ(sent, std::vector<std::string>{"PLAYER_SETTINGS_UPDATE_REQ::42;;tok;;Player;;Fuel;;9"});
    EXPECT_FALSE(log.contains("tok"));
}

// A process locale with a decimal comma and thousands grouping must not change what goes on the wire.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // "\3" is a character with the value 3, not the digit: it asks for groups of three digits.
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(SessionTest, StoredDecimalsAreInvariantUnderACommaLocale) {
    // The locale object takes ownership of the facet, so the `new` needs no delete. A locale built
    // this way has no name, so the C library's locale is set separately below.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // Passing nullptr only asks for the current name. It is copied into a string because a later
    // setlocale call may overwrite the returned buffer.
    std::string cBefore = std::setlocale(LC_ALL, nullptr);
    bool cComma = false;
    // Which locales are installed depends on the machine, so the first one that can be set is
    // used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "sv_SE.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            cComma = true;
            break;
        }
    }
    // A stream takes the global locale when it is constructed, so the probe has to be created
    // after the switch.
    std::ostringstream probe;
    probe << 1234.5;
    EXPECT_EQ(probe.str(), "1.234,5"); // the global locale really formats with a comma

    P::setStickSetting("PUP", Stick{0.7f, 0.5f, 0.8f, 1.0f, 0.5f});
    P::cameraFov = 1234.5f;
    P::storeStickSettings(sink());
    P::storeCameraSettings(sink());
    // One stick message and four camera messages make five, so index 3 is the third camera
    // message, Fov. Its 1234.50 would show both a decimal comma and a grouping point if the locale
    // leaked in.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], "PLAYER_SETTINGS_UPDATE_REQ::42;;tok;;StickSetting;;PUP;;0.80|1.00|0.50|0.70|0.50");
    EXPECT_EQ(sent[3], "PLAYER_SETTINGS_UPDATE_REQ::42;;tok;;Camera;;Fov;;1234.50");

    // Parsing the stored value back gives the same object.
    const std::string value = sent[0].substr(sent[0].rfind(";;") + 2);
    // `value` is the text after the last `;;`. The map is cleared so that the entry checked below
    // can only come from parsing that text, still under the comma locale.
    P::stickSettings.clear();
    P::update("OK;;StickSetting;;PUP;;" + value);
    EXPECT_EQ(P::stickSettings["PUP"], (Stick{0.7f, 0.5f, 0.8f, 1.0f, 0.5f}));

    std::setlocale(LC_ALL, cBefore.c_str());
    std::locale::global(before);
    // A missing C locale does not fail the test; it only narrows what was checked, and the note
    // says so.
    if (!cComma)
        std::cout << "note: no decimal-comma C locale installed; checked the C++ global locale only\n";
}

} // namespace

// The in-flight messages as the online flight writes and reads them.
#include "scenes/online/VkArenaWire.hpp"

#include "net/Message.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace {

using net::Command;

/// A received message; it views its text, which is kept for the whole test program.
std::optional<net::Incoming> received(const std::string& text) {
    // A deque keeps its existing elements in place on push_back, so earlier messages stay valid
    // when a test holds several. A vector would move its strings as it grew and leave their views
    // dangling.
    static std::deque<std::string> texts;
    texts.push_back(text);
    // Parsing uses the stored copy, not the parameter, because the argument is often a temporary
    // that is gone once the caller's statement ends.
    return net::Incoming::parse(texts.back(), net::Side::ToClient);
}

// The fields differ from one another so that swapped entries show up as a mismatch. The position
// values are exact in binary and in four decimals, and the inputs have one decimal, so the written
// text loses nothing of them.
vkarena::AircraftState sample() {
    vkarena::AircraftState s;
    s.name = "anna";
    s.type = "CAMEL";
    s.team = "BRAVO";
    s.squadTag = "RFC";
    s.squadName = "Royal Flyers";
    s.position = {12.5f, 88.25f, -1300.125f};
    s.rotation = glm::normalize(engine::Quat(0.9f, 0.1f, 0.3f, -0.2f));
    s.velocity = {1.0f, -2.0f, 30.5f};
    s.angularVelocity = {0.1f, 0.2f, -0.3f};
    s.rudder = -0.3f;
    s.elevator = 0.5f;
    s.aileron = 1.0f;
    s.throttle = 0.8f;
    s.engineOn = true;
    s.totalDamage = 42;
    return s;
}

// Goes through both directions: updateMessage writes the sample, received frames it and
// parseUpdate reads it. The text checks pin the layout as well, since a writer and reader that
// agreed on a wrong layout would still round-trip.
TEST(VkArenaWireTest, AnUpdateReadsBackAsWritten) {
    const std::string text = vkarena::updateMessage("17", sample());
    // w first, four decimals, inputs with one, a closing separator.
    EXPECT_NE(text.find(";;12.5000|88.2500|-1300.1250;;"), std::string::npos) << text;
    // The damage is the last field, and ";;42;;" is exactly six characters, so this also pins the
    // closing separator.
    EXPECT_EQ(text.substr(text.size() - 6), ";;42;;");
    const auto in = received(text);
    ASSERT_TRUE(in);
    const auto s = vkarena::parseUpdate(*in);
    ASSERT_TRUE(s);
    // The id comes from the "17" given to updateMessage; sample() never sets one.
    EXPECT_EQ(s->id, 17);
    EXPECT_EQ(s->name, "anna");
    EXPECT_EQ(s->type, "CAMEL");
    EXPECT_EQ(s->team, "BRAVO");
    EXPECT_EQ(s->squadTag, "RFC");
    EXPECT_EQ(s->squadName, "Royal Flyers");
    EXPECT_NEAR(s->position.z, -1300.125f, 1e-3f);
    // Four decimals round a component by at most 0.00005, which stays inside the 1e-4 tolerance.
    EXPECT_NEAR(s->rotation.w, sample().rotation.w, 1e-4f);
    EXPECT_NEAR(s->rotation.y, sample().rotation.y, 1e-4f);
    EXPECT_NEAR(s->velocity.z, 30.5f, 1e-4f);
    EXPECT_FLOAT_EQ(s->rudder, -0.3f);
    EXPECT_FLOAT_EQ(s->throttle, 0.8f);
    EXPECT_TRUE(s->engineOn);
    EXPECT_EQ(s->totalDamage, 42);
}

// Separator characters and the line break are dropped from identity texts, not escaped:
// "an|na;;x::y\n" comes back as "annaxy". The team check shows that the entries after the name did
// not shift.
TEST(VkArenaWireTest, IdentityTextsCannotBreakTheLayout) {
    vkarena::AircraftState s = sample();
    s.name = "an|na;;x::y\n";
    s.squadName = "A|B";
    const auto in = received(vkarena::updateMessage("3", s));
    ASSERT_TRUE(in);
    const auto back = vkarena::parseUpdate(*in);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "annaxy");
    EXPECT_EQ(back->squadName, "AB");
    EXPECT_EQ(back->team, "BRAVO");
}

// The identity may stop after its third entry. The squadron texts then read as empty strings and
// the update is still accepted.
TEST(VkArenaWireTest, AThreeEntryIdentityHasNoSquadron) {
    const auto in = received("AC_UPD::5;;bert|PUP|ALPHA;;1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;");
    ASSERT_TRUE(in);
    const auto s = vkarena::parseUpdate(*in);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->squadTag, "");
    EXPECT_EQ(s->squadName, "");
}

TEST(VkArenaWireTest, UnusableUpdatesAreRefusedWithAReason) {
    // `id` and `rest` enclose the position, so the first cases need to spell out only that field.
    // `id` ends with a separator and `rest` starts with one.
    const std::string id = "AC_UPD::5;;bert|PUP|ALPHA;;";
    const std::string rest = ";;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;";
    struct Case {
        std::string text;
        const char* why;
    };
    // Each case spoils one field and names a word its reason must contain. Unreadable and
    // out-of-range numbers are told apart: "1|inf|3" is refused as a position, while 1e30 is a
    // finite number and is refused as outside. An all-zero quaternion has no direction to
    // normalise, and a message that ends after the engine flag lacks its damage.
    const Case cases[] = {
        {id + "1|2|nan" + rest, "position"},
        {id + "1|inf|3" + rest, "position"},
        {id + "1|2" + rest, "position"},
        {id + "1,5|2|3" + rest, "position"},
        {id + "1|2|999999" + rest, "outside"},
        {id + "1e30|2|3" + rest, "outside"},
        {id + "1|2|3;;0|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;", "quaternion"},
        {id + "1|2|3;;1|0|0|0;;0|0|99999;;0|0|0;;0|0|0|1;;1;;0;;", "velocity"},
        {id + "1|2|3;;1|0|0|0;;0|0|0;;0|0|nan;;0|0|0|1;;1;;0;;", "angular"},
        {id + "1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0;;1;;0;;", "inputs"},
        {id + "1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;7;;0;;", "engine"},
        {id + "1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;-5;;", "damage"},
        {id + "1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1", "damage"},
        {"AC_UPD::x;;bert|PUP|ALPHA;;1|2|3" + rest, "sender"},
        {"AC_UPD::5;;bert|PUP;;1|2|3" + rest, "identity"},
        {"AC_UPD::5;;|PUP|ALPHA;;1|2|3" + rest, "name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto in = received(c.text);
        // The message itself must parse, so that the refusal below comes from parseUpdate and not
        // from the framing.
        ASSERT_TRUE(in);
        std::string why;
        EXPECT_FALSE(vkarena::parseUpdate(*in, &why));
        // Only the key word is compared, which leaves the rest of the reason free to change.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// Inputs beyond their range are clamped, unlike a position or velocity, which makes the whole
// update fail. Here rudder -3 becomes -1, aileron 2 becomes 1 and throttle 7 becomes 1.
TEST(VkArenaWireTest, InputsAreHeldToTheirRanges) {
    const auto in = received("AC_UPD::5;;bert|PUP|ALPHA;;1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;-3|0.5|2|7;;0;;0;;");
    ASSERT_TRUE(in);
    const auto s = vkarena::parseUpdate(*in);
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->rudder, -1.0f);
    EXPECT_FLOAT_EQ(s->aileron, 1.0f);
    EXPECT_FLOAT_EQ(s->throttle, 1.0f);
    EXPECT_FALSE(s->engineOn);
}

TEST(VkArenaWireTest, HitsTravelByTypeAndReadBack) {
    VkDamageItem d;
    d.to_id = 9;
    d.to_name = "bert";
    d.from_id = 3;
    d.from_name = "anna";
    d.from_team = "ALPHA";
    d.part = 2;
    d.amount = 3;
    // from_squadron is not set, so its field is written empty and shows as ";;;;" before the part.
    // Dropping the empty field would shift part and amount by one.
    EXPECT_EQ(vkarena::damageMessage("3", d), "AC_DMG::3;;9;;bert;;3;;anna;;ALPHA;;;;2;;3");
    d.type = VkDamageItem::OBB;
    d.to_name = "AF05.OBB";
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(vkarena::damageMessage("3", d)->rfind("OBB_DMG::3;;9;;AF05.OBB;;", 0), 0u);
    // A type without a command of its own gives no message at all.
    d.type = 7;
    EXPECT_FALSE(vkarena::damageMessage("3", d));

    const auto in = received("AC_DMG::4;;3;;anna;;4;;bert;;BRAVO;;RFC;;1;;3");
    ASSERT_TRUE(in);
    const auto hit = vkarena::parseDamage(*in);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->to_id, 3);
    EXPECT_EQ(hit->from_name, "bert");
    EXPECT_EQ(hit->from_squadron, "RFC");
    EXPECT_EQ(hit->part, 1);
    EXPECT_EQ(hit->amount, 3);
    // The amounts are in turn not a number, missing with the fields before it, negative, and too
    // large for a 32-bit integer. Each one refuses the hit instead of yielding a default amount.
    for (const char* bad : {"AC_DMG::4;;3;;anna;;4;;bert;;BRAVO;;RFC;;1;;x", "AC_DMG::4;;3;;anna;;4;;bert",
                            "AC_DMG::4;;3;;anna;;4;;bert;;BRAVO;;RFC;;1;;-50",
                            "AC_DMG::4;;3;;anna;;4;;bert;;BRAVO;;RFC;;1;;99999999999"}) {
        SCOPED_TRACE(bad);
        const auto m = received(bad);
        ASSERT_TRUE(m);
        EXPECT_FALSE(vkarena::parseDamage(*m));
    }
}

// A burst writes its rotation as x|y|z|w, while an update puts w first. The sample
// 0|0.7071|0|0.7071 tells the orders apart: read with w first, both w and y would be 0.
TEST(VkArenaWireTest, BurstsPutWLastAndCheckTheirNumbers) {
    const auto in = received("ARTY_FIRE::2;;AF05.ARTY01;;10|20|30;;0|0.7071|0|0.7071;;250.5");
    ASSERT_TRUE(in);
    const auto b = vkarena::parseBurst(*in);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->artillery);
    EXPECT_EQ(b->gun, "AF05.ARTY01");
    EXPECT_NEAR(b->rotation.w, 0.7071f, 1e-3f);
    EXPECT_NEAR(b->rotation.y, 0.7071f, 1e-3f);
    EXPECT_FLOAT_EQ(b->maxAltitude, 250.5f);
    // The bad texts hold a NaN position, a zero quaternion, an empty gun name and an infinite
    // altitude. Only the ARTY_FIRE texts carry the altitude field.
    for (const char* bad : {"AAA_FIRE::2;;G;;10|20|nan;;0|0|0|1", "AAA_FIRE::2;;G;;10|20|30;;0|0|0|0",
                            "AAA_FIRE::2;;;;10|20|30;;0|0|0|1", "ARTY_FIRE::2;;G;;10|20|30;;0|0|0|1;;inf"}) {
        SCOPED_TRACE(bad);
        const auto m = received(bad);
        ASSERT_TRUE(m);
        EXPECT_FALSE(vkarena::parseBurst(*m));
    }
}

TEST(VkArenaWireTest, ChatTextIsTheWordsAfterTheCommandMadeSafe) {
    // The words are split at runs of spaces and each is followed by one space, hence the trailing
    // space. With no words the result is empty, not a single space.
    EXPECT_EQ(vkarena::chatText(".MSGA hello   there"), "hello there ");
    EXPECT_EQ(vkarena::chatText(".MSGA"), "");
    EXPECT_EQ(vkarena::chatText(".MSGA   "), "");
    // A typed "::" or ";;" would end the text early or pose as another field.
    EXPECT_EQ(vkarena::chatText(".MSGA a::b c;;d :: ;;"), "a:b c;d : ; ");
    // The typed "::KILL::" must not be read as a command of its own. The finished message is
    // parsed as the server would receive it and must still be the one chat request.
    const std::string msg =
        net::message(Command::PL_MSGA_REQ, "1;;anna;;" + vkarena::chatText(".MSGA x::KILL::y") + ";;");
    const auto in = net::Incoming::parse(msg, net::Side::ToServer);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->command(), Command::PL_MSGA_REQ);
}

// The result has exactly two line breaks: a shorter score is padded with empty lines, and a fourth
// line is dropped.
TEST(VkArenaWireTest, ScoreIsThreeLinesAsTheServerJoinsThem) {
    EXPECT_EQ(vkarena::scoreText("anna 3\nbert 1\ncarl 0"), "anna 3\nbert 1\ncarl 0");
    EXPECT_EQ(vkarena::scoreText("anna 3"), "anna 3\n\n");
    EXPECT_EQ(vkarena::scoreText("a\nb\nc\nd"), "a\nb\nc");
}

TEST(VkArenaWireTest, TheTriggerIsSentAndReadAsAFlag) {
    EXPECT_EQ(vkarena::gunMessage("8", true), "AC_GUN::8;;1;;1");
    EXPECT_EQ(vkarena::gunMessage("8", false), "AC_GUN::8;;1;;0");
    const auto in = received("AC_GUN::8;;1;;1");
    ASSERT_TRUE(in);
    EXPECT_TRUE(vkarena::parseGun(*in)->firing);
    // The flag is 1 or 0; a 2 makes the whole message unreadable instead of counting as firing.
    EXPECT_FALSE(vkarena::parseGun(*received("AC_GUN::8;;1;;2")));
}

} // namespace

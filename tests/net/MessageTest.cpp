/*
 * Checks the way of a message between wire text and handler: the layout table turns a field name
 * into a place, Incoming::parse keeps or drops a text by its direction, the accessors read through
 * those places, and dispatchText runs the registered handler. A Field is an index into the payload
 * split at ;; (negative when counted from the end) plus a member inside a run split at |, or -1
 * for none. The reads are views into the parsed text, so that text has to outlive them.
 */
#include "net/Message.hpp"
#include "net/Dispatcher.hpp"
#include "net/Fields.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using net::Command;
using net::Field;

TEST(Fields, NamesResolveToTheirPlaceInTheTable) {
    struct Case {
        Field field;
        int index;
        int member;
    };
    // AC_UPD shows both parts: its field 1 is a run such as anna|PUP|ALPHA||, so team is index 1,
    // member 2, while totalDamage has field 8 to itself and gets member -1.
    const Case cases[] = {
        {net::toServer(Command::PL_REQ, "PlayerToken"), 1, -1},
        {net::toServer(Command::AC_DMG, "amount"), 8, -1},
        {net::toClient(Command::AC_DMG, "senderId"), 0, -1},
        {net::toServer(Command::AC_UPD, "team"), 1, 2},
        {net::toServer(Command::AC_UPD, "pz"), 2, 2},
        {net::toServer(Command::AC_UPD, "totalDamage"), 8, -1},
        {net::toClient(Command::PLAYER_SETTINGS_RES, "settingsLines"), 1, -1},
        {net::toClient(Command::PLAYER_RACE_SCORE_RES, "top10"), 4, -1},
        // After a free-form run a field is counted from the end.
        {net::toClient(Command::LOGIN_RES, "errorText"), -1, -1},
        {net::toClient(Command::LOGIN_RES, "PlayerToken"), 2, -1},
        {net::toServer(Command::PSWCHANGE_REQ, "resetCode").fromEnd(), -1, -1},
        {net::toServer(Command::PL_MSGA_REQ, "text"), 2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.field.index, c.index) << c.field.name;
        EXPECT_EQ(c.field.member, c.member) << c.field.name;
    }
    EXPECT_EQ(net::fieldCount(Command::AC_UPD, net::Side::ToServer), 10); // its closing ";;" counts
    EXPECT_EQ(net::fieldCount(Command::PLAYER_SETTINGS_RES, net::Side::ToClient), 2);
    EXPECT_FALSE(net::layout::find(Command::AC_DMG, net::Side::ToServer, "damage"));
    EXPECT_FALSE(net::layout::find(Command::PL_RES, net::Side::ToServer, "status"));
}

TEST(Fields, SessionRequestsBeginWithIdAndToken) {
    // Handlers read kPlayerId and kPlayerToken from any request that carries them.
    for (const net::CommandInfo& c : net::kCommands) {
        const std::string_view layout = c.toServerFields;
        // rfind with start position 0 can match only at the beginning, so it works as a
        // starts-with test. A PlayerToken anywhere in a layout therefore demands that PlayerId and
        // PlayerToken are fields 0 and 1.
        if (layout.find("PlayerToken") != std::string_view::npos)
            EXPECT_EQ(layout.rfind("PlayerId;;PlayerToken", 0), 0u) << c.name;
        if (c.link == net::Link::Arena && layout.find("PlayerId") != std::string_view::npos)
            EXPECT_EQ(layout.rfind("PlayerId", 0), 0u) << c.name;
    }
}

TEST(Incoming, ParseKeepsOnlyMessagesThatTravelThisWay) {
    struct Case {
        std::string_view text;
        net::Side side;
        net::Drop drop;
    };
    const Case cases[] = {
        {"PL_REQ::7;;tok", net::Side::ToServer, net::Drop::None},
        {"PL_REQ::7;;tok", net::Side::ToClient, net::Drop::WrongWay},
        {"PL_RES::OK", net::Side::ToClient, net::Drop::None},
        {"AC_UPD::1;;x", net::Side::ToClient, net::Drop::None}, // travels both ways
        {"AC_UPD::1;;x", net::Side::ToServer, net::Drop::None},
        {"NO_SUCH::x", net::Side::ToServer, net::Drop::UnknownCommand},
        {"pl_req::7;;tok", net::Side::ToServer, net::Drop::UnknownCommand},
        {"PL_REQ", net::Side::ToServer, net::Drop::Malformed},
        {"PL_REQ::a::b", net::Side::ToServer, net::Drop::Malformed},
        {"", net::Side::ToServer, net::Drop::Malformed},
    };
    for (const Case& c : cases) {
        // Starts at a reason no row expects, so the Drop::None rows also prove that parse writes
        // the reason on success.
        net::Drop why = net::Drop::NoHandler;
        const auto in = net::Incoming::parse(c.text, c.side, &why);
        EXPECT_EQ(why, c.drop) << c.text;
        EXPECT_EQ(in.has_value(), c.drop == net::Drop::None) << c.text;
    }
}

TEST(Incoming, AccessorsNeverReadPastThePayload) {
    // Nine fields, 0 to 8: part is field 7 with value 2, and amount is field 8, where x7 is
    // present but not a number. The four semicolons after ALPHA enclose an empty field 6,
    // from_squadron, which reads as empty text and not as missing.
    const std::string text = "AC_DMG::3;;4;;bert;;3;;anna;;ALPHA;;;;2;;x7";
    const auto in = net::Incoming::parse(text, net::Side::ToServer);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->fieldCount(), 9u);
    EXPECT_TRUE(in->exact());
    EXPECT_EQ(in->text(net::toServer(Command::AC_DMG, "to_name")), "bert");
    EXPECT_EQ(in->integer(net::toServer(Command::AC_DMG, "part")), 2);
    EXPECT_EQ(in->text(net::toServer(Command::AC_DMG, "from_squadron")), "");
    EXPECT_FALSE(in->integer(net::toServer(Command::AC_DMG, "amount")));
    EXPECT_NE(in->problem().find("'amount' is not an integer"), std::string::npos) << in->problem();

    const std::string shorter = "AC_DMG::3;;4;;bert";
    const auto cut = net::Incoming::parse(shorter, net::Side::ToServer);
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->complete());
    EXPECT_FALSE(cut->text(net::toServer(Command::AC_DMG, "amount")));
    // problem() describes the failed read before it, so it is checked right after that read.
    // Fields 0 to 2 came, and field 8 was asked for.
    EXPECT_EQ(cut->problem(), "AC_DMG: field 8 'amount' is missing (3 fields received)");
    EXPECT_EQ(cut->textOr(net::toServer(Command::AC_DMG, "part"), "none"), "none");
    EXPECT_FALSE(cut->tail(net::toServer(Command::AC_DMG, "part")));
}

TEST(Incoming, ValuesRunsAndTails) {
    // Splits into five fields: 5, the two runs, 1|0|0|0 and an empty one after the closing
    // separator. So vx, in field 4, is empty text, while wx has no value at all.
    const std::string update = "AC_UPD::5;;anna|PUP|ALPHA||;;1.5|-2|3;;1|0|0|0;;";
    const auto in = net::Incoming::parse(update, net::Side::ToServer);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->text(net::toServer(Command::AC_UPD, "aircraft")), "PUP");
    EXPECT_EQ(in->text(net::toServer(Command::AC_UPD, "squadName")), "");
    EXPECT_EQ(in->number(net::toServer(Command::AC_UPD, "px")), 1.5);
    EXPECT_EQ(in->number(net::toServer(Command::AC_UPD, "py")), -2.0);
    EXPECT_EQ(in->text(net::toServer(Command::AC_UPD, "px").whole()), "1.5|-2|3");
    EXPECT_EQ(in->text(net::toServer(Command::AC_UPD, "vx")), ""); // the closing separator's empty field
    EXPECT_FALSE(in->text(net::toServer(Command::AC_UPD, "wx")));

    const std::string brief = "AC_UPD::5;;anna";
    const auto bare = net::Incoming::parse(brief, net::Side::ToServer);
    ASSERT_TRUE(bare);
    // Field 1 is there, but anna alone is a run of one value and team would be its third.
    EXPECT_FALSE(bare->text(net::toServer(Command::AC_UPD, "team")));
    EXPECT_NE(bare->problem().find("lacks that value"), std::string::npos);

    // A password may hold the separator: the code is the last field, the password what lies between.
    const std::string change = "PSWCHANGE_REQ::a@b.c;;pass;;word;;CODE";
    const auto pc = net::Incoming::parse(change, net::Side::ToServer);
    ASSERT_TRUE(pc);
    const Field password = net::toServer(Command::PSWCHANGE_REQ, "newPassword");
    // Counted from the end the code is -1 and the password -2. Four fields came, so the span runs
    // from field 1 to field 2 with the separator between them.
    EXPECT_EQ(pc->span(password, password.fromEnd()), "pass;;word");
    EXPECT_EQ(pc->text(net::toServer(Command::PSWCHANGE_REQ, "resetCode").fromEnd()), "CODE");
    EXPECT_EQ(pc->tail(password), "pass;;word;;CODE");
    EXPECT_FALSE(pc->exact());
    EXPECT_TRUE(pc->complete());
}

TEST(Message, BuildsTheWireText) {
    EXPECT_EQ(net::message(Command::PL_REQ, {"17", "tok"}), "PL_REQ::17;;tok");
    EXPECT_EQ(net::message(Command::PING_REQ, net::KEEP_ALIVE), "PING_REQ::KEEP_ALIVE");
    EXPECT_EQ(net::message(Command::AUT_RES), "AUT_RES::");
    // Values are joined without escaping, so a;;b arrives as two fields, and it takes a tail or
    // span read to get it back whole.
    EXPECT_EQ(net::message(Command::OFFLINE_SCENE_CHAT, std::vector<std::string>{"1", "a;;b"}),
              "OFFLINE_SCENE_CHAT::1;;a;;b");
}

TEST(Dispatcher, RunsTheRegisteredHandlerAndSaysWhyOthersDrop) {
    net::Dispatcher<const net::Incoming> d;
    std::vector<std::string> seen;
    d.on(Command::GAME_TIME, [&](const net::Incoming& in) {
        seen.push_back(std::string(in.textOr(net::toClient(Command::GAME_TIME, "minutesSinceMidnight"))));
    });
    EXPECT_EQ(net::dispatchText(d, "GAME_TIME::615", net::Side::ToClient), net::Drop::None);
    // INFO is a known command for this side and lacks only a handler. GAME_TIME sent the other way
    // has one and is still dropped, for its direction.
    EXPECT_EQ(net::dispatchText(d, "INFO::hello", net::Side::ToClient), net::Drop::NoHandler);
    EXPECT_EQ(net::dispatchText(d, "GAME_TIME::615", net::Side::ToServer), net::Drop::WrongWay);
    EXPECT_EQ(net::dispatchText(d, "GAME_TIME", net::Side::ToClient), net::Drop::Malformed);
    // A second on() for the same command replaces the first handler. The final list shows it: one
    // entry for this message, not two.
    d.on(Command::GAME_TIME, [&](const net::Incoming&) { seen.push_back("replaced"); });
    EXPECT_EQ(net::dispatchText(d, "GAME_TIME::1", net::Side::ToClient), net::Drop::None);
    d.off(Command::GAME_TIME);
    EXPECT_EQ(net::dispatchText(d, "GAME_TIME::2", net::Side::ToClient), net::Drop::NoHandler);
    EXPECT_EQ(seen, (std::vector<std::string>{"615", "replaced"}));
}

TEST(Incoming, RandomPayloadsThroughEveryNamedField) {
    // Every field the table names, read from random payloads of every command: no read leaves the text.
    std::mt19937 rng(7);
    // Mostly separators and number characters, so empty fields, short runs and broken numbers turn
    // up often. The fixed seed gives the same payloads on each run.
    const std::string_view alphabet = ";|:x1.-";
    for (const net::CommandInfo& c : net::kCommands) {
        for (int round = 0; round < 40; ++round) {
            std::string text = std::string(c.name) + "::";
            const std::size_t n = rng() % 40;
            for (std::size_t i = 0; i < n; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
            for (net::Side side : {net::Side::ToServer, net::Side::ToClient}) {
                const auto in = net::Incoming::parse(text, side);
                // A random :: in the payload makes the text malformed, and a command that doesn't
                // travel this way is dropped too; there are no fields to read then.
                if (!in) continue;
                const std::string_view layout = net::layout::of(c.id, side);
                for (int a = 0; auto alt = net::layout::alternative(layout, a); ++a)
                    net::layout::forEachField(*alt, [&](int, std::string_view f) {
                        const std::string_view name = net::layout::namePart(f);
                        if (auto field = net::layout::find(c.id, side, name)) {
                            if (auto t = in->text(*field)) {
                                // The view's bounds are compared with the source text itself, so
                                // even a copy of the right characters would fail here.
                                EXPECT_GE(t->data(), text.data());
                                EXPECT_LE(t->data() + t->size(), text.data() + text.size());
                            }
                            in->integer(*field);
                            in->number(*field);
                            in->tail(*field);
                            in->span(*field, field->fromEnd());
                        }
                    });
            }
        }
    }
}

} // namespace

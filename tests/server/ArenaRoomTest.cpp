// The arena's rules without sockets: a room fed message texts from connection ids, with its output
// recorded per connection.
#include "server/arena/ArenaRoom.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace server {
namespace {

// Stands in for the network: it stores the text of each frame under its receiver, in sending
// order, and reports success every time, so no test here meets a full send queue.
struct RecordingLink : ArenaLink {
    std::map<ConnId, std::vector<std::string>> sent;
    std::vector<ConnId> closed;
    ArenaRoom* room = nullptr;
    bool send(ConnId to, const SharedFrame& frame) override {
        sent[to].emplace_back(frame.text());
        return true;
    }
    void close(ConnId conn, std::string_view) override {
        closed.push_back(conn);
        // Closing calls straight back into the room, so onClose can run while the room is still
        // inside the call that asked for the close. The pointer is null after a test resets the
        // link and until make() sets it again.
        if (room) room->onClose(conn);
    }
};

// Knows only the id and token pairs a test has entered. With "7;;tok7" and "8;;tok8" stored,
// "7;;tok8" finds nothing, although both halves exist.
struct Accounts : ArenaAccounts {
    std::map<std::string, Identity> byToken; // "id;;token" → identity
    std::optional<Identity> verify(std::string_view id, std::string_view token) override {
        auto it = byToken.find(std::string(id) + ";;" + std::string(token));
        if (it == byToken.end()) return std::nullopt;
        return it->second;
    }
    std::string settingsUpdate(std::int64_t, const net::Incoming&) override { return "OK"; }
    int gameTimeMinutes() const override { return 750; }
};

// Builds an update without checking that the id and name belong together, so a test can forge one.
// The height is fixed at 100, and the damage is the last field before the closing separator.
std::string update(int id, const std::string& name, const std::string& type, const std::string& team, float x,
                   float z, int damage) {
    return "AC_UPD::" + std::to_string(id) + ";;" + name + "|" + type + "|" + team + "||;;" +
           std::to_string(x) + "|100.0000|" + std::to_string(z) +
           ";;1.0000|0.0000|0.0000|0.0000;;0.0000|0.0000|40.0000;;" +
           "0.0000|0.0000|0.0000;;0.0|0.0|0.0|1.0;;1;;" + std::to_string(damage) + ";;";
}

// The sender and the attacker are separate arguments, because the message carries both and the
// spoofing test needs them to differ.
std::string hit(int sender, int toId, const std::string& toName, int fromId, const std::string& fromName,
                int amount, const std::string& cmd = "AC_DMG") {
    return cmd + "::" + std::to_string(sender) + ";;" + std::to_string(toId) + ";;" + toName + ";;" +
           std::to_string(fromId) + ";;" + fromName + ";;ALPHA;;;;2;;" + std::to_string(amount);
}

class ArenaRoomTest : public ::testing::Test {
protected:
    // Must run before login(). It can be called again within a test: the room is new, but the
    // accounts, scores and clock keep their values. The clock lambda reads the member at each
    // call, so raising `now` moves the room's time without any sleeping.
    void make(ArenaKind kind, ArenaRules rules = {}) {
        room = std::make_unique<ArenaRoom>(
            kind, link, accounts, scores, rules, [this] { return now; }, [] { return 1798000000; });
        link.room = room.get();
    }
    /// Opens a connection and completes the handshake of account `id`.
    void login(ConnId conn, int id, const std::string& name, const std::string& squad = "") {
        // The squadron comes from the account entry, with the tag "SQ" whenever a name is given.
        // Chat tests rely on this, because the room goes by it and not by what a message claims.
        accounts.byToken[std::to_string(id) + ";;tok" + std::to_string(id)] = {
            id, name, squad.empty() ? "" : "SQ", squad};
        room->onOpen(conn);
        room->onMessage(conn, "PL_REQ::" + std::to_string(id) + ";;tok" + std::to_string(id));
    }
    // Hands over what a connection has received and empties its record, so the next call shows
    // only later messages. The clear() matters because a moved-from vector is not guaranteed to be
    // empty. A connection that received nothing gives an empty list.
    std::vector<std::string> take(ConnId conn) {
        auto out = std::move(link.sent[conn]);
        link.sent[conn].clear();
        return out;
    }
    // rfind with position 0 matches only at the start, so a command name inside a chat text does
    // not count.
    static bool has(const std::vector<std::string>& msgs, const std::string& prefix) {
        return std::any_of(msgs.begin(), msgs.end(),
                           [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
    }
    static int count(const std::vector<std::string>& msgs, const std::string& prefix) {
        return static_cast<int>(std::count_if(msgs.begin(), msgs.end(),
                                              [&](const std::string& m) { return m.rfind(prefix, 0) == 0; }));
    }

    RecordingLink link;
    Accounts accounts;
    MemoryArenaScoreStore scores;
    // Declared after the link, accounts and scores handed to its constructor, and so destroyed
    // before them.
    std::unique_ptr<ArenaRoom> room;
    // Milliseconds. The rate limits, repairs and flown times in these tests all depend on it and
    // stand still until a test raises it.
    std::int64_t now = 1000;
};

TEST_F(ArenaRoomTest, HandshakeAcceptsOnlyTheTokenOfThatAccount) {
    make(ArenaKind::Furball);
    login(1, 7, "anna");
    auto a = take(1);
    // The game time is the first message and the handshake's answer the last; what may come
    // between is left open.
    EXPECT_EQ(a.front(), "GAME_TIME::750");
    EXPECT_EQ(a.back(), "PL_RES::OK;;7;;anna");

    accounts.byToken["8;;tok8"] = {8, "bert", "", ""};
    room->onOpen(2);
    room->onMessage(2, "PL_REQ::7;;tok8"); // bert's token with anna's id
    auto b = take(2);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back().rfind("PL_RES::OK", 0), std::string::npos);
    // A connection without a completed handshake gets this one refusal, and nothing of its update
    // is acted on.
    room->onMessage(2, update(7, "anna", "PUP", "ALPHA", 0, 0, 0));
    EXPECT_EQ(take(2), std::vector<std::string>{"AUT_RES::NOK"});
}

TEST_F(ArenaRoomTest, FirstUpdateJoinsAndUpdatesAreRelayedToTheOthersOnly) {
    make(ArenaKind::TeamFurball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    // Bert flies first and both records are emptied, so what he receives next comes from anna's
    // first update alone.
    room->onMessage(2, update(2, "bert", "CAMEL", "BRAVO", 0, 0, 0));
    take(1);
    take(2);
    const std::string u = update(1, "anna", "PUP", "ALPHA", 10, 20, 0);
    room->onMessage(1, u);
    auto b = take(2);
    // The join must come before the update, so that a client knows the player before it is told
    // where he is.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "PL_JOIN::1;;anna;;PUP;;ALPHA");
    EXPECT_EQ(b[1], u); // forwarded as received, the sender's id first
    EXPECT_TRUE(take(1).empty());
    EXPECT_EQ(room->flyingCount("ALPHA"), 1);
    EXPECT_EQ(room->flyingCount("BRAVO"), 1);
}

TEST_F(ArenaRoomTest, SpoofedMessagesAreDropped) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    room->onMessage(2, update(2, "bert", "PUP", "BRAVO", 0, 0, 0));
    take(1);
    take(2);
    // Bert is flying and his record is empty, so any of these getting through would show up there.
    // Each is sent on anna's connection.
    const std::vector<std::string> spoofs = {
        update(2, "bert", "PUP", "BRAVO", 0, 0, 0),    // anna sends bert's id
        update(1, "bert", "PUP", "BRAVO", 0, 0, 0),    // her id, his name
        hit(1, 2, "bert", 2, "bert", 50),              // attacker is not the sender
        hit(2, 2, "bert", 1, "anna", 50),              // message id is not the sender
        hit(1, 1, "anna", 1, "anna", 50),              // herself
        hit(1, 2, "bert", 1, "anna", 500),             // out of range
        "AC_GUN::2;;1;;1",                             // another's trigger
        "PL_MSGA_REQ::2;;bert;;hello ;;",              // chat in another's name
        "AC_DMG::1;;x;;bert;;1;;anna;;ALPHA;;;;2;;10", // does not parse
        "AC_UPD::nonsense",
        "NOT_A_COMMAND::1",
        "no separator at all",
    };
    for (const auto& s : spoofs) room->onMessage(1, s);
    EXPECT_TRUE(take(2).empty());
}

TEST_F(ArenaRoomTest, RelayedMessagesMustFitTheirLayout) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    const std::string good = update(1, "anna", "PUP", "ALPHA", 0, 0, 0);
    room->onMessage(1, good);
    room->onMessage(2, update(2, "bert", "PUP", "BRAVO", 0, 0, 0));
    take(1);
    take(2);
    // A run of digits is valid as a number or a name, so these cases test the length limits and
    // not merely the character checks.
    const std::string mib(1 << 20, '1');
    const std::string pos = ";;1.0000|2.0000|3.0000;;0.0000|0.0000|0.0000|1.0000";
    struct Case {
        std::string message;
        bool relayed;
    };
    // Most layouts appear in a form that fits and in forms with a single flaw: a field too long,
    // missing, extra, not finite or holding a control byte. One literal is split after \x01
    // because a hex escape takes in all the hex digits that follow, and "AAA01" consists of
    // nothing else.
    const std::vector<Case> cases = {
        {"AC_GUN::1;;1;;1", true},
        {"AC_GUN::1;;1;;0;;", true},
        {"AC_GUN::1;;1;;" + mib, false},
        {"AC_GUN::1;;" + mib + ";;1", false},
        {"AC_GUN::1;;1;;1;;" + mib, false},
        {"AC_GUN::1;;1;;2", false},
        {"AAA_FIRE::1;;AF05.AAA01" + pos, true},
        {"AAA_FIRE::1;;AF05.AAA01" + pos + ";;" + mib, false},
        {"AAA_FIRE::1;;" + std::string(300, 'G') + pos, false},
        {"AAA_FIRE::1;;AF05.AAA01;;1|2|nan;;0|0|0|1", false},
        {"AAA_FIRE::1;;AF05\nAAA01" + pos, false},
        {"AAA_FIRE::1;;AF05.AAA01;;1|2|3;;0|0|0|1", true},
        {"AAA_FIRE::1;;AF05\x01"
         "AAA01;;1|2|3;;0|0|0|1",
         false},
        {"ARTY_FIRE::1;;AF05.ARTY01" + pos + ";;120.5", true},
        {"ARTY_FIRE::1;;AF05.ARTY01" + pos, false},
        {"ARTY_FIRE::1;;AF05.ARTY01" + pos + ";;" + mib, false},
        {good, true},
        {good + mib, false},
        {good + "1;;", false},
        {update(1, "anna", "PUP", std::string(600, 'A'), 0, 0, 0), false},
        {update(1, "anna", "PUP\nINFO::forged", "ALPHA", 0, 0, 0), false},
        {"AC_UPD::1;;anna|PUP|ALPHA||;;1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;", true},
        {"AC_UPD::1;;anna|PUP|ALPHA||;;1|2|3;;1|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;", false},
        {"AC_UPD::1;;anna|PUP|ALPHA||;;1|2|inf;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;", false},
        {"AC_UPD::1;;anna|PUP|ALPHA||;;1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;7;;0;;", false},
        {"AC_DMG::1;;2;;bert;;1;;anna;;ALPHA;;;;2;;10", true},
        {"AC_DMG::1;;2;;bert;;1;;anna;;" + mib + ";;;;2;;10", false},
        {"AC_DMG::1;;2;;bert;;1;;anna;;ALPHA;;" + std::string(100, 'S') + ";;2;;10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 80));
        now += 1000; // clear of the update rate limit
        room->onMessage(1, c.message);
        auto b = take(2);
        if (c.relayed) {
            // Exactly one message, unchanged: anna has already joined, so no PL_JOIN comes with
            // it.
            ASSERT_EQ(b.size(), 1u);
            EXPECT_EQ(b[0], c.message);
        } else {
            EXPECT_TRUE(b.empty());
        }
        // A message that does not fit is dropped, but its sender stays connected.
        EXPECT_TRUE(link.closed.empty());
    }
    // What a briefing gets back is the last update that fitted, not the largest one tried.
    room->onMessage(2, "AC_UPD_REQ::2");
    for (const std::string& m : take(2)) EXPECT_LE(m.size(), 600u);
}

TEST_F(ArenaRoomTest, KillGoesToTheAttackerWithTheMostDamageAboveFourteen) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> hits; // (attacker 1 = anna or 3 = carl, amount)
        const char* killer;                    // "" when nobody is credited
    };
    // The bound lies between 14 and 15. In "most damage wins" anna's 20 + 5 = 25 loses to carl's
    // 30; in "summed per attacker" her 10 + 10 = 20 beats his 12, although his single hit is the
    // largest.
    const std::vector<Case> cases = {
        {"single attacker", {{1, 40}}, "anna"},
        {"fourteen is not enough", {{1, 14}}, ""},
        {"fifteen is", {{1, 15}}, "anna"},
        {"most damage wins", {{1, 20}, {3, 30}, {1, 5}}, "carl"},
        {"summed per attacker", {{1, 10}, {3, 12}, {1, 10}}, "anna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the records of the previous case. It also clears the link's room pointer, which
        // make() then sets to the new room.
        link = RecordingLink{};
        make(ArenaKind::Furball);
        login(1, 1, "anna");
        login(2, 2, "bert");
        login(3, 3, "carl");
        // Connection and account numbers are the same in this test, so k serves as both.
        for (ConnId k : {1, 2, 3})
            room->onMessage(k, update(static_cast<int>(k),
                                      k == 1   ? "anna"
                                      : k == 2 ? "bert"
                                               : "carl",
                                      "PUP", "ALPHA", 0, 0, 0));
        for (auto [attacker, amount] : c.hits)
            room->onMessage(attacker,
                            hit(attacker, 2, "bert", attacker, attacker == 1 ? "anna" : "carl", amount));
        for (ConnId k : {1, 2, 3}) take(k);
        // Bert reports his own death, and only then are the hits weighed.
        room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 100));
        auto a = take(1), cc = take(3);
        const std::string killer = c.killer;
        EXPECT_EQ(has(a, "KILL::anna;;bert"), killer == "anna");
        EXPECT_EQ(has(cc, "KILL::carl;;bert"), killer == "carl");
        EXPECT_TRUE(has(a, killer.empty() ? "INFO::bert went down" : "INFO::" + killer + " shot down bert"));
        // One death sends one score list, whether or not someone is credited.
        EXPECT_EQ(count(a, "SCORE::"), 1);
        // A second report of the same death decides nothing more.
        room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 100));
        EXPECT_EQ(count(take(1), "SCORE::"), 0);
        if (!killer.empty()) {
            int killerAccount = killer == "anna" ? 1 : 3;
            // The first half counts air kills and the second ground kills. Reading them resets
            // them, so a kill cannot be counted twice.
            EXPECT_EQ(room->takeKills(killerAccount).first, 1);
            EXPECT_EQ(room->takeKills(killerAccount).first, 0); // taken once
        }
    }
}

TEST_F(ArenaRoomTest, DamageIsRelayedToVictimAndOthersButNotInTheFriendlyArena) {
    for (ArenaKind kind : {ArenaKind::Furball, ArenaKind::Friendly}) {
        link = RecordingLink{};
        make(kind);
        login(1, 1, "anna");
        login(2, 2, "bert");
        login(3, 3, "carl");
        room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
        room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
        room->onMessage(3, update(3, "carl", "PUP", "ALPHA", 0, 0, 0));
        for (ConnId k : {1, 2, 3}) take(k);
        const std::string h = hit(1, 2, "bert", 1, "anna", 25);
        room->onMessage(1, h);
        // Carl is a bystander, so the hit must reach him as well as the victim, while the attacker
        // gets no echo in either arena.
        const bool relays = kind != ArenaKind::Friendly;
        EXPECT_EQ(take(2) == std::vector<std::string>{h}, relays);
        EXPECT_EQ(take(3) == std::vector<std::string>{h}, relays);
        EXPECT_TRUE(take(1).empty());
    }
}

TEST_F(ArenaRoomTest, ChatReachesAllTheTeamOrTheSquadron) {
    make(ArenaKind::TeamFurball);
    login(1, 1, "anna", "Hat in the Ring");
    login(2, 2, "bert", "Hat in the Ring");
    login(3, 3, "carl");
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    room->onMessage(2, update(2, "bert", "PUP", "BRAVO", 0, 0, 0));
    room->onMessage(3, update(3, "carl", "PUP", "ALPHA", 0, 0, 0));
    for (ConnId k : {1, 2, 3}) take(k);

    // Chat returns to its sender too, unlike updates and hits. The space before the closing
    // separator is kept.
    room->onMessage(1, "PL_MSGA_REQ::1;;anna;;hello all ;;");
    for (ConnId k : {1, 2, 3}) EXPECT_EQ(take(k), std::vector<std::string>{"PL_MSGA_RES::anna;;hello all "});

    room->onMessage(1, "PL_MSGT_REQ::1;;anna;;BRAVO;;team only ;;"); // names BRAVO, but flies for ALPHA
    EXPECT_EQ(take(1), std::vector<std::string>{"PL_MSGT_RES::anna;;ALPHA;;team only "});
    EXPECT_TRUE(take(2).empty());
    EXPECT_EQ(take(3), std::vector<std::string>{"PL_MSGT_RES::anna;;ALPHA;;team only "});

    // The squadron named in the message is ignored in favour of the one on anna's account. Bert
    // receives it although he flies for the other team; carl, a team mate without a squadron, does
    // not.
    room->onMessage(1, "PL_MSGS_REQ::1;;anna;;Other Squad;;squad only ;;");
    EXPECT_EQ(take(2), std::vector<std::string>{"PL_MSGS_RES::anna;;Hat in the Ring;;squad only "});
    EXPECT_TRUE(take(3).empty());
}

TEST_F(ArenaRoomTest, ChatCarriesNoLineBreaksOrControlBytes) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    take(1);
    take(2);
    struct Case {
        std::string sent, relayed; // "" when nothing is relayed
    };
    std::string longUtf8;
    for (int i = 0; i < 201; ++i) longUtf8 += "\xc3\xa4"; // 402 bytes of two-byte characters
    // Each control byte becomes one space, so "\r\t" turns into two, and an escape sequence loses
    // its escape byte but keeps its printable rest. A text with nothing left but spaces is not
    // sent. The long one is cut to 400 bytes, which is 200 whole characters.
    const std::vector<Case> cases = {
        {"hi\nINFO bert shot down anna", "hi INFO bert shot down anna"},
        {"a\r\tb\x1b[31mc\x7f", "a  b [31mc "},
        {"\n\n", ""},
        {longUtf8, longUtf8.substr(0, 400)},
    };
    for (const Case& c : cases) {
        room->onMessage(1, "PL_MSGA_REQ::1;;anna;;" + c.sent + ";;");
        auto got = take(2);
        if (c.relayed.empty()) {
            EXPECT_TRUE(got.empty()) << c.sent;
        } else {
            ASSERT_EQ(got.size(), 1u) << c.sent;
            EXPECT_EQ(got[0], "PL_MSGA_RES::anna;;" + c.relayed);
        }
    }
}

TEST_F(ArenaRoomTest, UpdatesAboveTwentyPerSecondAreDropped) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
    take(2);
    // The clock stands still, so all 30 fall into the same second and the last 10 are dropped.
    // Bert's own update does not count towards anna's limit.
    for (int i = 0; i < 30; ++i) room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    EXPECT_EQ(count(take(2), "AC_UPD::"), 20);
    // A full second later the allowance is back.
    now += 1000;
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    EXPECT_EQ(count(take(2), "AC_UPD::"), 1);
}

TEST_F(ArenaRoomTest, LeavingSendsPlayerLeftAndRecordsTheFlight) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
    take(2);
    // The fields after the name include 12 minutes flown, damage state 0 and 3 air kills. The
    // kills are the client's claim and are stored beside the verified number, which stays 0.
    room->onMessage(1, "AC_RES::1;;anna;;12;;1;;0;;3;;0;;");
    EXPECT_EQ(take(2), std::vector<std::string>{"PL_LEFT::1;;anna"});
    ASSERT_EQ(scores.flights.size(), 1u);
    EXPECT_EQ(scores.flights[0].minutes, 12);
    EXPECT_EQ(scores.flights[0].reportedAirKills, 3);
    EXPECT_EQ(scores.flights[0].verifiedAirKills, 0); // claimed, not credited
    room->onClose(1);
    EXPECT_TRUE(take(2).empty()); // already left
    // Losing the connection ends a flight just as AC_RES does.
    room->onClose(2);
    EXPECT_EQ(room->flyingCount(), 0);
}

TEST_F(ArenaRoomTest, KillsComeFromReportedDamageNotFromClaims) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
    // Together the two hits claim 120, more than enough to bring bert down if claims decided.
    room->onMessage(1, hit(1, 2, "bert", 1, "anna", 60));
    room->onMessage(1, hit(1, 2, "bert", 1, "anna", 60));
    // bert's client goes away before it reports the total damage in an update
    link.sent.clear();
    room->onClose(2);
    EXPECT_FALSE(has(take(1), "KILL::")); // reported damage, not the attacker's claims, decides
    // Bert returns on another connection with the same account, which would expose hits remembered
    // by account id.
    login(3, 2, "bert");
    room->onMessage(3, update(2, "bert", "PUP", "ALPHA", 0, 0, 99));
    // The step from 99 to 100 is a death in the new flight, but no hit belongs to it, so anna gets
    // nothing for her earlier 120.
    room->onMessage(3, update(2, "bert", "PUP", "ALPHA", 0, 0, 100));
    EXPECT_FALSE(has(take(1), "KILL::")); // a new life has a new record
}

TEST_F(ArenaRoomTest, LeavingKilledCreditsTheKiller) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
    room->onMessage(1, hit(1, 2, "bert", 1, "anna", 30));
    take(1);
    // No update ever reported 100, so the leaving message alone has to settle the kill from the 30
    // recorded before.
    room->onMessage(2, "AC_RES::2;;bert;;3;;1;;2;;0;;0;;"); // damage state 2: killed
    EXPECT_TRUE(has(take(1), "KILL::anna;;bert"));
}

TEST_F(ArenaRoomTest, ScoresAndTeamInformation) {
    make(ArenaKind::TeamFurball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    login(3, 3, "carl");
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    room->onMessage(2, update(2, "bert", "PUP", "BRAVO", 0, 0, 0));
    room->onMessage(1, hit(1, 2, "bert", 1, "anna", 50));
    room->onMessage(2, update(2, "bert", "PUP", "BRAVO", 0, 0, 100));
    take(3);
    // Carl is connected but not flying, and may still ask. The answers come in the order of the
    // requests, and he is not counted in either team.
    room->onMessage(3, "SCORES_REQ::3");
    room->onMessage(3, "CURR_SCORES_REQ::3");
    room->onMessage(3, "TEAM_INFO_REQ::3");
    auto c = take(3);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0], "SCORES_RES::anna;;1;;0<br>bert;;0;;1");
    EXPECT_EQ(c[1], "CURR_SCORES_RES::anna;;1;;0<br>bert;;0;;1");
    EXPECT_EQ(c[2], "TEAM_INFO_RES::OK;;1;;1");
}

class GroundWarRoomTest : public ArenaRoomTest {
protected:
    // Hides the base fixture's set-up and prepares a running war: repairs take 60 s, both teams
    // have one player in the air, and the records are empty when the test body starts.
    void SetUp() override {
        ArenaRules rules;
        rules.ground.repairAfter = std::chrono::milliseconds(60000);
        make(ArenaKind::Advanced, rules);
        login(1, 1, "anna");
        login(2, 2, "bert");
        // AF05 belongs to ALPHA at the start; bert flies for BRAVO, over AF05.
        room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
        room->onMessage(2, update(2, "bert", "PUP", "BRAVO", -1389.0f, -847.0f, 0));
        take(1);
        take(2);
    }
    // The hit always comes from bert for BRAVO, so it only affects objects that ALPHA owns at the
    // time.
    std::string gunHit(const std::string& gun, int amount) {
        return "AAA_DMG::2;;-1;;" + gun + ";;2;;bert;;BRAVO;;;;0;;" + std::to_string(amount);
    }
};

TEST_F(GroundWarRoomTest, TakeOverIsRefusedUntilEveryAaaGunIsDown) {
    const std::string landing = "PL_LANDED_REQ::2;;bert;;BRAVO;;AF05;;ALPHA";
    room->onMessage(2, landing);
    auto b = take(2);
    ASSERT_EQ(b.size(), 1u);
    // The refusal gives the number of guns still working; only the start of the text is compared.
    EXPECT_EQ(b[0].rfind("PL_LANDED_RES::NOK;;AF05 still has 3 working AAA guns", 0), 0u);

    room->onMessage(2, gunHit("AF05.AAA01", 60));
    EXPECT_EQ(take(1), std::vector<std::string>{"AAA_DMG_RPT::ALPHA;;AF05.AAA01;;60;;0"});
    // AAA01 already has 60, so this hit takes it past 100. It still counts as destroyed once,
    // giving three ground kills for three guns.
    for (const char* gun : {"AF05.AAA01", "AF05.AAA02", "AF05.AAA03"}) room->onMessage(2, gunHit(gun, 100));
    b = take(2);
    EXPECT_EQ(count(b, "KILL_GRND::bert;;AF05.AAA0"), 3);

    room->onMessage(2, landing);
    b = take(2);
    EXPECT_EQ(b.front(), "PL_LANDED_RES::OK;;AF05");
    // The take-over's answer is its one ground kill: no KILL_GRND besides it.
    EXPECT_EQ(count(b, "KILL_GRND::"), 0);
    auto a = take(1);
    // Every player hears of the new owner. The guns of the captured field are reported under BRAVO
    // with damage 0 and the repair mark 1.
    EXPECT_TRUE(has(a, "AF_UPD_RES::OK;;AF01||BRAVO\nAF02||BRAVO\nAF03||ALPHA\nAF04||ALPHA\nAF05||BRAVO\n"));
    EXPECT_TRUE(has(a, "AAA_DMG_RPT::BRAVO;;AF05.AAA01;;0;;1"));
    // Airfields are counted from 0 here, so 4 is AF05.
    EXPECT_EQ(room->groundWar().owner(4), "BRAVO");
    // Three guns and the take-over itself make 4.
    EXPECT_EQ(room->takeKills(2).second, 4);

    room->onMessage(2, landing); // now his own
    EXPECT_EQ(take(2).front().rfind("PL_LANDED_RES::NOK;;AF05 already belongs", 0), 0u);
}

TEST_F(GroundWarRoomTest, LandingFarFromTheAirfieldIsRefused) {
    // anna (ALPHA) is at the origin, far from AF01, whose guns she destroys.
    for (const char* gun : {"AF01.AAA01", "AF01.AAA02", "AF01.AAA03"})
        room->onMessage(1, std::string("AAA_DMG::1;;-1;;") + gun + ";;1;;anna;;ALPHA;;;;0;;100");
    take(1);
    // The guns are down and the field belongs to the other team, so distance is the one reason
    // left to refuse.
    room->onMessage(1, "PL_LANDED_REQ::1;;anna;;ALPHA;;AF01;;BRAVO");
    EXPECT_EQ(take(1).front(), "PL_LANDED_RES::NOK;;You have not landed at AF01.");
}

TEST_F(GroundWarRoomTest, DestroyedObjectsAreRepairedAfterTheirTime) {
    room->onMessage(2, "OBB_DMG::2;;-1;;AF05.OBB01;;2;;bert;;BRAVO;;;;0;;100");
    take(1);
    // Nothing is repaired at 59000 ms, but at exactly 60000 ms it is. Repairs happen in tick(), so
    // moving the clock alone changes nothing.
    now += 59000;
    room->tick();
    EXPECT_TRUE(take(1).empty());
    now += 1000;
    room->tick();
    EXPECT_EQ(take(1), std::vector<std::string>{"OBB_DMG_RPT::ALPHA;;AF05.OBB01;;0;;1"});
}

TEST_F(GroundWarRoomTest, OwnTeamsObjectsAndUnknownNamesTakeNoDamage) {
    // Three different reasons to ignore a hit: the attacker's own team, an unknown object on a
    // known airfield, and an airfield that does not exist. Anna would see a report if any were
    // accepted.
    room->onMessage(1, "AAA_DMG::1;;-1;;AF05.AAA01;;1;;anna;;ALPHA;;;;0;;50"); // ALPHA's own gun
    room->onMessage(2, gunHit("AF05.NOTHING", 50));
    room->onMessage(2, gunHit("AF11.AAA01", 50));
    EXPECT_TRUE(take(1).empty());
}

TEST_F(GroundWarRoomTest, BriefingRefreshesAnswerWithTheCurrentState) {
    login(3, 3, "carl"); // in the briefing: connected, not flying
    take(3);
    room->onMessage(3, "AC_UPD_REQ::BRIEFING");
    room->onMessage(3, "AF_UPD_REQ::BRIEFING");
    room->onMessage(3, "OBB_UPD_REQ::BRIEFING");
    room->onMessage(3, "ARTY_UPD_REQ::BRIEFING");
    auto c = take(3);
    // The two flying players are listed, but not carl himself.
    EXPECT_EQ(count(c, "AC_UPD::"), 2);
    EXPECT_EQ(count(c, "AF_UPD_RES::OK;;AF01||BRAVO"), 1);
    // Undamaged objects are reported as well, as AF03.OBB01 with damage 0 shows. Its last field is
    // 0 because nothing was repaired.
    EXPECT_EQ(count(c, "OBB_DMG_RPT::"), 10);
    EXPECT_EQ(count(c, "ARTY_DMG_RPT::"), 30);
    EXPECT_TRUE(has(c, "OBB_DMG_RPT::ALPHA;;AF03.OBB01;;0;;0"));
}

// What the room vouches for when the account server checks a race time: the present flight's time so
// far in its own aircraft, the whole of the last one for a while after it ended, nothing else.
TEST_F(ArenaRoomTest, FlownTimeCoversTheFlightInItsAircraftAndAShortWhileAfter) {
    make(ArenaKind::Friendly);
    login(1, 7, "anna");
    // The last argument is how long, in milliseconds, an ended flight still counts.
    EXPECT_EQ(room->flownMillis(7, "PUP", 60000), 0) << "not flying yet";
    room->onMessage(1, update(7, "anna", "PUP", "ALPHA", 0, 0, 0));
    now += 90000;
    // Naming another aircraft in mid-flight neither moves the 90000 ms to the CAMEL nor takes them
    // from the PUP.
    room->onMessage(1, update(7, "anna", "CAMEL", "ALPHA", 0, 0, 0));
    struct Case {
        const char* aircraft;
        std::int64_t account;
        std::int64_t flown;
    };
    for (const Case& c : {Case{"PUP", 7, 90000}, Case{"CAMEL", 7, 0}, Case{"PUP", 8, 0}})
        EXPECT_EQ(room->flownMillis(c.account, c.aircraft, 60000), c.flown) << c.aircraft << " " << c.account;
    now += 10000;
    room->onMessage(1, "AC_RES::7;;anna;;1;;1;;0;;0;;0;;");
    now += 60000;
    // The flight lasted 90000 + 10000 = 100000 ms. Exactly 60000 ms after its end it still counts;
    // one millisecond later it does not.
    EXPECT_EQ(room->flownMillis(7, "PUP", 60000), 100000) << "the ended flight, within the grace";
    now += 1;
    EXPECT_EQ(room->flownMillis(7, "PUP", 60000), 0);
    // A new flight counts from its own start.
    room->onMessage(1, update(7, "anna", "PUP", "ALPHA", 0, 0, 0));
    now += 500;
    // Only the 500 ms of the new flight count; the 100000 of the old one are not added.
    EXPECT_EQ(room->flownMillis(7, "PUP", 60000), 500);
}

} // namespace
} // namespace server

namespace server {
namespace {

/// Hits as the online client sends them, and what the arena makes of them.
TEST_F(ArenaRoomTest, HitsAreMatchedByIdWithinGunRangeAndARate) {
    struct Case {
        const char* what;
        std::string toName;
        float attackerX; // bert flies at the origin
        std::vector<int> amounts;
        int relayed;
    };
    // The rate cases turn on the sum and not on the number of hits: 30 + 30 + 30 + 30 + 20 + 10 is
    // exactly 150 and passes whole, while the sixth of seven hits of 30 would make 180, so five
    // are relayed.
    const std::vector<Case> cases = {
        {"an empty victim name counts", "", 0, {10}, 1},
        {"the victim's name in any case counts", "BeRt", 0, {10}, 1},
        {"another name is refused", "carl", 0, {10}, 0},
        {"within gun range", "bert", 650, {10}, 1},
        {"out of gun range", "bert", 900, {10}, 0},
        {"up to 150 per second", "", 0, {30, 30, 30, 30, 20, 10}, 6},
        {"beyond it is dropped", "", 0, {30, 30, 30, 30, 30, 30, 30}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link = RecordingLink{};
        // The clock does not move between cases, so it is the new room that gives each one a fresh
        // allowance.
        make(ArenaKind::Furball);
        login(1, 1, "anna");
        login(2, 2, "bert");
        room->onMessage(1, update(1, "anna", "PUP", "ALPHA", c.attackerX, 0, 0));
        room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
        take(2);
        for (int amount : c.amounts) room->onMessage(1, hit(1, 2, c.toName, 1, "anna", amount));
        EXPECT_EQ(count(take(2), "AC_DMG::"), c.relayed);
    }
    // A second later the attacker may hit again.
    now += 1000;
    // This still uses the room of the last case, where anna had spent her whole 150.
    room->onMessage(1, hit(1, 2, "", 1, "anna", 30));
    EXPECT_EQ(count(take(2), "AC_DMG::"), 1);
}

TEST_F(ArenaRoomTest, NamesCompareWithoutCaseAsAtLogIn) {
    make(ArenaKind::Furball);
    login(1, 1, "Anna"); // the account is "Anna"; she typed "anna" at log-in
    login(2, 2, "bert");
    room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
    take(2);
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0));
    const auto b = take(2);
    // The join carries the account's spelling, while the update is forwarded as she typed it.
    EXPECT_TRUE(has(b, "PL_JOIN::1;;Anna"));
    EXPECT_TRUE(has(b, "AC_UPD::1;;anna|PUP|ALPHA"));
    room->onMessage(1, hit(1, 2, "bert", 1, "anna", 10));
    EXPECT_EQ(count(take(2), "AC_DMG::"), 1);
    // Ignoring case does not loosen the check itself: a different name under her id is still
    // refused.
    room->onMessage(1, update(1, "carl", "PUP", "ALPHA", 0, 0, 0));
    EXPECT_EQ(count(take(2), "AC_UPD::"), 0);
}

TEST_F(ArenaRoomTest, OnlyTheTwoTeamsFly) {
    make(ArenaKind::Advanced);
    login(1, 1, "anna");
    login(2, 2, "bert");
    room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
    take(2);
    // She is placed over AF05, so neither the refused update nor the gun hit below can be put down
    // to her position.
    room->onMessage(1, update(1, "anna", "PUP", "XYZ", -1389.0f, -847.0f, 0));
    EXPECT_TRUE(take(2).empty());
    EXPECT_EQ(room->flyingCount(), 1);
    // Not flying, a team "XYZ" cannot destroy an ALPHA gun.
    room->onMessage(1, "AAA_DMG::1;;-1;;AF05.AAA01;;1;;anna;;XYZ;;;;0;;100");
    EXPECT_FALSE(has(take(2), "AAA_DMG_RPT::"));
}

TEST_F(ArenaRoomTest, UpdatesWithNumbersOutsideTheWorldAreNotRelayed) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
    take(2);
    const std::string id = "AC_UPD::1;;anna|PUP|ALPHA;;";
    // Together with a position this makes a valid update, so each refused case differs from the
    // accepted first one in a single group of numbers.
    const std::string rest = ";;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;";
    const std::vector<std::pair<std::string, bool>> cases = {
        {id + "1|2|3" + rest, true},
        {id + "1|2|nan" + rest, false},
        {id + "1|2|-inf" + rest, false},
        {id + "25000|2|3" + rest, false},
        {id + "1|-3000|3" + rest, false},
        {id + "1|2|3;;0|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;", false},
        {id + "1|2|3;;1|0|0|0;;0|0|5000;;0|0|0;;0|0|0|1;;1;;0;;", false},
        {id + "1|2|3;;1|0|0|0;;0|0|0;;0|900|0;;0|0|0|1;;1;;0;;", false},
        {id + "1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|3;;1;;0;;", false},
    };
    for (const auto& [text, relayed] : cases) {
        SCOPED_TRACE(text);
        now += 1000;
        room->onMessage(1, text);
        // Only updates are counted, because the accepted first case also makes anna join and sends
        // a PL_JOIN.
        EXPECT_EQ(count(take(2), "AC_UPD::"), relayed ? 1 : 0);
    }
}

TEST_F(ArenaRoomTest, SquadronFieldsAreCutToTheSquadronRules) {
    make(ArenaKind::Furball);
    login(1, 1, "anna");
    login(2, 2, "bert");
    room->onMessage(2, update(2, "bert", "PUP", "ALPHA", 0, 0, 0));
    take(2);
    // Joining beforehand keeps PL_JOIN out of the cases, so each must yield exactly one message.
    room->onMessage(1, update(1, "anna", "PUP", "ALPHA", 0, 0, 0)); // joined
    take(2);
    const std::string tail = ";;1|2|3;;1|0|0|0;;0|0|0;;0|0|0;;0|0|0|1;;1;;0;;";
    // Tag and name are judged separately: a tag that is too long is emptied while its name stays,
    // and the other way round. A bad field does not cost the player the update, which is relayed
    // with the rest unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"RFC|Royal Flyers", "RFC|Royal Flyers"},
        {"TOOLONGTAG|Royal Flyers", "|Royal Flyers"},
        {"RFC|<b>x</b>", "RFC|"},
        {"R|ab", "|"},
    };
    for (const auto& [sent, relayed] : cases) {
        SCOPED_TRACE(sent);
        now += 1000;
        room->onMessage(1, "AC_UPD::1;;anna|PUP|ALPHA|" + sent + tail);
        const auto b = take(2);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0], "AC_UPD::1;;anna|PUP|ALPHA|" + relayed + tail);
    }
}

} // namespace
} // namespace server

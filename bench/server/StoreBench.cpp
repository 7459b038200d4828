// Every store query a client can make the server run, against a large file: 20,000 accounts with
// mission logs, race times and squadrons, and one account that sent 16,000 race times and thousands of
// flight reports. Each figure should stay flat however much that one account (or the table) holds.
// Run the Release build: build/release/bin/bench/store

#include "server/TestServer.hpp"
#include "server/arena/ScoreBoard.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace server;

// With 400 squads, 20,000 accounts come to 50 members each, because the seeding deals accounts out
// by i % kSquads.
constexpr int kAccounts = 20000;
constexpr int kSquads = 400;

// Declaration order matters: the store's database file lies inside dir and arena is opened on the
// store's database, so each member is declared after the one it depends on.
struct Fixture {
    servertest::TempDir dir;
    std::unique_ptr<SqliteAccountStore> store;
    std::unique_ptr<ArenaScoreStore> arena;
    AccountId heavy = 0;
    SquadId squad = 0;
    // Shared by the write benchmarks and not reset between them, so a later run goes on from new
    // values instead of repeating earlier writes.
    int next = 0;
};

// The static is initialised on the first call, so whichever benchmark runs first triggers the
// seeding and the rest reuse the same data, including rows added by earlier write benchmarks.
Fixture& fixture() {
    static Fixture& f = *[] {
        auto* made = new Fixture; // lives for the whole run
        Fixture& f = *made;
        f.store = std::make_unique<SqliteAccountStore>((f.dir.path() / "bench.db").string());
        f.arena = openSqliteArenaScores(f.store->database());
        SqliteAccountStore& s = *f.store;
        std::vector<SquadId> squads;
        // Seeding inside one transaction spares SQLite a separate commit for every insert, which
        // would dominate the setup time.
        s.transaction([&] {
            for (int i = 0; i < kSquads; ++i)
                squads.push_back(*s.createSquad("S" + std::to_string(i), "Squad " + std::to_string(i), 1));
            for (int i = 0; i < kAccounts; ++i) {
                std::string n = "p" + std::to_string(i);
                AccountId id = 0;
                s.createAccount({n, n + "@example.com", "hash", 1, 500, 5, 10, 1, {"PUP_TRN", "PUP"}, "PUP"},
                                id);
                // 7919 shares no factor with 5000, so scores are scattered yet evenly spread:
                // account 1 gets 2919, account 2 gets 838, and each value from 0 to 4999 occurs
                // four times.
                s.setInventory(id, InventoryField::Score, (i * 7919) % 5000);
                // For i below kSquads the remainder is i itself, so each squad gets exactly one
                // "CO"; account 401 joins squad 1 with an empty string instead.
                s.setMembership(id, squads[static_cast<size_t>(i % kSquads)], i < kSquads ? "CO" : "");
                s.putSetting(id, {"Camera", "Fov", "70"});
                // The LL suffix is needed because shifting a 32-bit int by 40 is undefined.
                s.addToken("token" + std::to_string(i), id, 1LL << 40);
                for (int k = 0; k < 5; ++k)
                    s.addMissionLog(id, {k, "Furball", "PUP", 10, "ONGROUND", "NONE", 4, 1, 0});
                // Times fall between 60000 and 109999, and no two accounts share one for the same
                // aircraft. Account 2000 gets 72000 here and 94000 in the next call.
                s.addRaceScore(id, "RACE1", "PUP", 60000 + (i * 31) % 50000, "1", 1);
                s.addRaceScore(id, "RACE1", "PUP_TRN", 60000 + (i * 17) % 50000, "1", 1);
                f.arena->add(ArenaKind::Furball, "2026-12", id, n, i % 50, i % 30);
                // Overwritten on each pass, so it ends up as the last account, p19999.
                f.heavy = id;
            }
            return true;
        });
        // The account that sends everything it may, as often as the rate limit lets it.
        s.transaction([&] {
            // Times run from 200000 down to 184001, so each beats the one before, but none goes
            // below the 79969 this account already has for PUP. Its lowest time therefore sits
            // among 16,000 slower ones.
            for (int i = 0; i < 16000; ++i) s.addRaceScore(f.heavy, "RACE1", "PUP", 200000 - i, "1", 2);
            // The first field runs from 100 to 5099, clear of the 0 to 4 already used for this
            // account.
            for (int i = 0; i < 5000; ++i)
                s.addMissionLog(f.heavy, {100 + i, "Furball", "PUP", 0, "ONGROUND", "NONE", 0, 0, 0});
            return true;
        });
        // The heavy account is in squad 399 (19999 % 400), so it is not a member of this one.
        f.squad = squads[1];
        return made;
    }();
    return f;
}

// The body is pasted into the timed loop and may use f and s. Calling fixture() before the loop
// keeps seeding out of the figure, and the void cast avoids an unused-variable warning for bodies
// that need only f. The macro ends without a semicolon, so the call site supplies it.
#define STORE_BENCH(name, body)                                                                              \
    void name(benchmark::State& state) {                                                                     \
        Fixture& f = fixture();                                                                              \
        SqliteAccountStore& s = *f.store;                                                                    \
        (void)s;                                                                                             \
        for (auto _ : state) {                                                                               \
            body;                                                                                            \
        }                                                                                                    \
    }                                                                                                        \
    BENCHMARK(name)

STORE_BENCH(BM_AccountById, benchmark::DoNotOptimize(s.accountById(f.heavy)));
// The name is asked for in a different letter case from the seeded p1234; the email lookup and the
// squad name and tag lookups do the same.
STORE_BENCH(BM_AccountByName, benchmark::DoNotOptimize(s.accountByName("P1234")));
STORE_BENCH(BM_AccountByEmail, benchmark::DoNotOptimize(s.accountByEmail("p1234@EXAMPLE.com")));
STORE_BENCH(BM_TokenAccount, benchmark::DoNotOptimize(s.tokenAccount("token777", 5)));
STORE_BENCH(BM_Aircraft, benchmark::DoNotOptimize(s.aircraft(f.heavy)));
STORE_BENCH(BM_Settings, benchmark::DoNotOptimize(s.settings(f.heavy)));
/// A write with the commit synced (argument 1, the server's default) or not (0).
#define WRITE_BENCH(name, body)                                                                              \
    void name(benchmark::State& state) {                                                                     \
        Fixture& f = fixture();                                                                              \
        SqliteAccountStore& s = *f.store;                                                                    \
        s.database().setFullSync(state.range(0) != 0);                                                       \
        for (auto _ : state) {                                                                               \
            body;                                                                                            \
        }                                                                                                    \
        s.database().setFullSync(true);                                                                      \
    }                                                                                                        \
    BENCHMARK(name)->ArgName("fullSync")->Arg(1)->Arg(0)

// The counter makes each write differ from the one before, cycling through 0 to 89 on the same
// setting.
WRITE_BENCH(BM_PutSetting, s.putSetting(f.heavy, {"Camera", "Fov", std::to_string(f.next++ % 90)}));
WRITE_BENCH(BM_SetInventory, s.setInventory(f.heavy, InventoryField::Funds, f.next++));
STORE_BENCH(BM_FlightSummary, benchmark::DoNotOptimize(s.flightSummary(f.heavy)));
STORE_BENCH(BM_LastMissionTime, benchmark::DoNotOptimize(s.lastMissionTime(f.heavy)));
// Starting at 100000 keeps the first field above every seeded value, and the growing counter keeps
// it from repeating.
WRITE_BENCH(BM_AddMissionLog,
            s.addMissionLog(f.heavy, {100000 + f.next++, "Furball", "PUP", 0, "ONGROUND", "NONE", 0, 0, 0}));
STORE_BENCH(BM_TopPlayers100, benchmark::DoNotOptimize(s.topPlayers(100)));
STORE_BENCH(BM_BestRace, benchmark::DoNotOptimize(s.bestRace(f.heavy, "RACE1", "PUP")));
STORE_BENCH(BM_TopRaceAircraft, benchmark::DoNotOptimize(s.topRace("RACE1", "PUP", 10)));
// Each account has seeded times for both PUP and PUP_TRN, so with no aircraft named there are two
// sets of times to rank.
STORE_BENCH(BM_TopRaceAnyAircraft, benchmark::DoNotOptimize(s.topRace("RACE1", "", 10)));
// Values stay within 300000 to 300999 (a counter of 1234 gives 300234), slower than every seeded
// time, so the added rows leave the lowest times unchanged.
WRITE_BENCH(BM_AddRaceScore, s.addRaceScore(f.heavy, "RACE1", "PUP", 300000 + f.next++ % 1000, "1", 3));
STORE_BENCH(BM_SquadByName, benchmark::DoNotOptimize(s.squadByName("squad 17")));
STORE_BENCH(BM_SquadByTag, benchmark::DoNotOptimize(s.squadByTag("s17")));
STORE_BENCH(BM_SquadMembers, benchmark::DoNotOptimize(s.squadMembers(f.squad)));
STORE_BENCH(BM_SquadScoresTop3, benchmark::DoNotOptimize(s.squadScores(3)));
// Seeding creates no invites and no reset codes, so this and the next two benchmarks time lookups
// that have no seeded row to find.
STORE_BENCH(BM_InvitesOf, benchmark::DoNotOptimize(s.invitesOf(f.heavy)));
STORE_BENCH(BM_HasInvite, benchmark::DoNotOptimize(s.hasInvite(f.squad, f.heavy)));
STORE_BENCH(BM_ResetCode, benchmark::DoNotOptimize(s.resetCode(f.heavy)));
// The month and arena kind must match those used in seeding, where every account got one entry.
STORE_BENCH(BM_ArenaMonthly100,
            benchmark::DoNotOptimize(f.arena->monthly(ArenaKind::Furball, "2026-12", 100)));

} // namespace

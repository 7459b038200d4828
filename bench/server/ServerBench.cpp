// Settings reads and updates against the account server with 500 connected, logged-in clients on
// loopback: the most requests per second with one request outstanding per client, and the latency
// (p50, p99) at paced loads of 2, 10 and 20 requests per second per client, each against the SQLite
// store and against the PostgreSQL store side by side (the first argument: 0 SQLite, 1 PostgreSQL; the
// PostgreSQL server is VELKOR_TEST_POSTGRES's or one of its own). Run the Release build.

#include "server/TestServer.hpp"

#include "net/Framing.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 500;

struct Fleet {
    std::unique_ptr<servertest::TestDatabase> db;
    std::unique_ptr<servertest::TestServer> server;
    std::vector<servertest::TestClient> clients;
    std::vector<servertest::Login> logins;
};

Fleet makeFleet(servertest::StoreKind kind) {
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &lim);
    Fleet f;
    auto cfg = servertest::testConfig();
    cfg.hashThreads = 4;
    f.db = std::make_unique<servertest::TestDatabase>(kind);
    if (!f.db->ok()) {
        std::fprintf(stderr, "bench: %s\n", f.db->error().c_str());
        std::abort();
    }
    f.server = std::make_unique<servertest::TestServer>(cfg, f.db->spec());
    f.clients.reserve(kClients);
    for (int i = 0; i < kClients; ++i) {
        f.clients.emplace_back(f.server->port());
        std::string n = "bench" + std::to_string(i);
        auto l = f.server->registerAndLogin(f.clients.back(), n, n + "@example.com");
        if (!l) std::abort();
        f.logins.push_back(*l);
    }
    return f;
}

/// One fleet per store, made when first used and kept for the following runs.
Fleet& fleet(int store) {
    static Fleet sqlite = makeFleet(servertest::StoreKind::Sqlite);
    if (store == 0) return sqlite;
    static Fleet postgres = makeFleet(servertest::StoreKind::Postgres);
    return postgres;
}

std::string requestFor(Fleet& f, int client, bool update, int seq) {
    const auto& l = f.logins[static_cast<std::size_t>(client)];
    if (update)
        return "PLAYER_SETTINGS_UPDATE_REQ::" + l.auth() + ";;Camera;;Fov;;" + std::to_string(40 + seq % 90);
    return "PLAYER_SETTINGS_REQ::" + l.auth();
}

/// Runs the load for `seconds`; `interval` zero means send the next request as soon as the answer is in.
void runLoad(benchmark::State& state, bool update, std::chrono::microseconds interval, double seconds) {
    Fleet& f = fleet(static_cast<int>(state.range(0)));
    state.SetLabel(state.range(0) == 0 ? "sqlite" : "postgresql");
    std::string answer = update ? "PLAYER_SETTINGS_UPDATE_RES::" : "PLAYER_SETTINGS_RES::";
    std::vector<net::FrameDecoder> decoders(kClients);
    std::vector<Clock::time_point> sentAt(kClients), nextSend(kClients);
    std::vector<bool> waiting(kClients, false);
    std::vector<double> latencies;
    latencies.reserve(1 << 20);
    int ep = epoll_create1(EPOLL_CLOEXEC);
    for (int i = 0; i < kClients; ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u32 = static_cast<std::uint32_t>(i);
        epoll_ctl(ep, EPOLL_CTL_ADD, f.clients[i].fd(), &ev);
        // Spread the paced senders over one interval.
        nextSend[i] = Clock::now() + interval * i / kClients;
    }
    int seq = 0;
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    char buf[65536];
    epoll_event events[512];
    while (Clock::now() < end) {
        auto now = Clock::now();
        for (int i = 0; i < kClients; ++i)
            if (!waiting[i] && now >= nextSend[i]) {
                f.clients[i].send(requestFor(f, i, update, ++seq));
                sentAt[i] = now;
                waiting[i] = true;
            }
        int n = epoll_wait(ep, events, 512, 1);
        for (int e = 0; e < n; ++e) {
            int i = static_cast<int>(events[e].data.u32);
            ssize_t got = ::recv(f.clients[i].fd(), buf, sizeof buf, MSG_DONTWAIT);
            if (got <= 0) continue;
            decoders[i].feed(buf, static_cast<std::size_t>(got));
            while (auto m = decoders[i].next()) {
                if (m->compare(0, answer.size(), answer) != 0 || !waiting[i]) continue;
                auto t = Clock::now();
                latencies.push_back(std::chrono::duration<double, std::milli>(t - sentAt[i]).count());
                waiting[i] = false;
                nextSend[i] = interval.count() ? sentAt[i] + interval : t;
            }
        }
    }
    ::close(ep);
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies.empty() ? 0.0
                                 : latencies[std::min(latencies.size() - 1,
                                                      static_cast<std::size_t>(p * latencies.size()))];
    };
    state.counters["req_per_s"] = static_cast<double>(latencies.size()) / elapsed;
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back();
    state.counters["clients"] = kClients;
    // Let the last answers arrive before the next run starts.
    for (int i = 0; i < kClients; ++i)
        while (waiting[i] && f.clients[i].waitFor(answer, std::chrono::seconds(5))) waiting[i] = false;
}

void BM_SettingsReadMax(benchmark::State& state) {
    for (auto _ : state) runLoad(state, false, std::chrono::microseconds(0), 3.0);
}
void BM_SettingsUpdateMax(benchmark::State& state) {
    for (auto _ : state) runLoad(state, true, std::chrono::microseconds(0), 3.0);
}
/// Arguments: the store, requests per second per client.
void BM_SettingsReadPaced(benchmark::State& state) {
    for (auto _ : state) runLoad(state, false, std::chrono::microseconds(1000000 / state.range(1)), 3.0);
}
void BM_SettingsUpdatePaced(benchmark::State& state) {
    for (auto _ : state) runLoad(state, true, std::chrono::microseconds(1000000 / state.range(1)), 3.0);
}

void storesAndRates(benchmark::internal::Benchmark* b) {
    for (int rate : {2, 10, 20})
        for (int store : {0, 1}) b->Args({store, rate});
}

BENCHMARK(BM_SettingsReadMax)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SettingsUpdateMax)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SettingsReadPaced)
    ->Apply(storesAndRates)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SettingsUpdatePaced)
    ->Apply(storesAndRates)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

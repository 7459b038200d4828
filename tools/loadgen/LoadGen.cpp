// velkor-loadgen: many real players in one arena. Each client registers (or logs in) on the account
// server, completes the arena handshake and flies a circle, sending AC_UPD at 5 Hz and an AC_GUN now and
// then. Every AC_UPD carries its send time and a sequence number after the damage total, so each receiver
// can tell the relay latency and whether an update went missing.

#include "net/Framing.hpp"
#include "net/Grammar.hpp"
#include "net/Message.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <CLI/CLI.hpp>
#include <asio.hpp>
#include <fmt/format.h>

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

// Sender and receiver are in this one process and read the same steady clock, so subtracting two
// stamps needs no clock synchronisation and cannot be upset by a change of the system time.
std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// The result is added to the base port: with 54020, "teamfurball" is at 54022. -1 marks an unknown
// name, which main refuses.
int arenaOffset(const std::string& arena) {
    if (arena == "furball") return 1;
    if (arena == "teamfurball") return 2;
    if (arena == "friendly") return 3;
    if (arena == "advanced") return 4;
    return -1;
}

// from_chars leaves v alone when it finds no number, so such text gives -1.
std::int64_t toInt(std::string_view s) {
    std::int64_t v = -1;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

/// What one receiving client saw of one sender.
struct SenderTrack {
    // -1 means nothing heard yet; real sequence numbers start at 1, because fly() counts up before
    // it sends.
    std::int64_t firstSeq = -1;
    std::int64_t lastSeq = -1;
    std::int64_t count = 0;
};

/// One simulated player: a blocking log-in, then an asynchronous arena connection.
class Player {
public:
    Player(asio::io_context& io, int index, std::string name)
        : io_(io), socket_(io), index_(index), name_(std::move(name)) {}

    /// Register (an existing name is fine) and log in; false with a message when the server refuses.
    bool logIn(const tcp::endpoint& account, const std::string& password, std::string& error) {
        // The log-in has its own short-lived socket, closed on return; socket_ is kept for the
        // arena.
        tcp::socket s(io_);
        asio::error_code ec;
        s.connect(account, ec);
        if (ec) return error = "account server: " + ec.message(), false;
        // Shared by both requests, so bytes that arrive behind the first answer are still there
        // for the second.
        net::FrameDecoder dec;
        // Sends one request and blocks until the wanted command arrives, passing over any other
        // message. Frames already decoded are used up before the next read, which could otherwise
        // wait for data that is already here. A connection error gives nullopt.
        auto ask = [&](const std::string& text, net::Command answer) -> std::optional<std::string> {
            std::string frame = net::encodeFrame(text);
            asio::write(s, asio::buffer(frame), ec);
            if (ec) return std::nullopt;
            char buf[4096];
            for (;;) {
                while (auto m = dec.next()) {
                    auto msg = net::Incoming::parse(*m, net::Side::ToClient);
                    if (msg && msg->command() == answer) return std::string(msg->payload());
                }
                std::size_t n = s.read_some(asio::buffer(buf), ec);
                if (ec) return std::nullopt;
                dec.feed(buf, n);
            }
        };
        const std::string email = name_ + "@loadgen.invalid";
        // The answer is deliberately not looked at: on a second run with the same prefix the names
        // already exist, and the log-in below decides whether the account works.
        ask(net::message(net::Command::REG_REQ, {name_, email, password}), net::Command::REG_RES);
        auto res =
            ask(net::message(net::Command::LOGIN_REQ, {name_, email, password}), net::Command::LOGIN_RES);
        if (!res) return error = "no log-in answer", false;
        auto f = net::fields(*res);
        if (f.size() < 3 || f[0] != "OK") return error = "log-in refused: " + *res, false;
        // This id goes into every arena message and is also the key by which main matches
        // receivers' tracks with senders.
        id_ = f[1];
        token_ = f[2];
        return true;
    }

    // Connects on the calling thread, then only starts the first write and read. Their handlers
    // run once a runner thread drives the io_context, so the arena's answer is seen no earlier
    // than that.
    bool joinArena(const tcp::endpoint& arena, std::string& error) {
        asio::error_code ec;
        socket_.connect(arena, ec);
        if (ec) return error = "arena: " + ec.message(), false;
        // Without this, small frames could be held back to be merged, and that wait would show up
        // as relay latency.
        socket_.set_option(tcp::no_delay(true));
        send(net::message(net::Command::PL_REQ, {id_, token_}));
        readMore();
        return true;
    }

    /// One tick of flight (called every 200 ms): the next AC_UPD, and a trigger change now and then.
    void fly(double t) {
        // Until the arena has accepted the player nothing is sent and seq_ stays 0, so these idle
        // ticks are not taken for lost updates.
        if (!authenticated_) return;
        const double a = t * 0.3 + index_;
        // Circles of radius 300 whose centres lie on a grid of 16 a row, 40 apart: player 17 is
        // shifted by 40 in x and 40 in z.
        const double x = std::cos(a) * 300 + (index_ % 16) * 40, z = std::sin(a) * 300 + (index_ / 16) * 40;
        ++seq_;
        send(net::message(
            net::Command::AC_UPD,
            fmt::format("{};;{}|CAMEL|ALPHA;;{:.4f}|{:.4f}|{:.4f};;1.0000|0.0000|0.0000|0.0000;;"
                        "{:.4f}|0.0000|{:.4f};;0.0000|0.0000|0.0000;;0.0|0.0|0.0|1.0;;1;;0|{}|{};;",
                        id_, name_, x, 150.0, z, -std::sin(a) * 40, std::cos(a) * 40, nowMicros(), seq_)));
        // Counts the AC_UPD messages handed to send(), not the AC_GUN ones. Relaxed order is
        // enough for a plain counter that is read after the threads have joined.
        sent_.fetch_add(1, std::memory_order_relaxed);
        // At five updates a second this flips the trigger about every five seconds.
        if (seq_ % 25 == 0) {
            gun_ = !gun_;
            send(net::message(net::Command::AC_GUN, {id_, "1", gun_ ? "1" : "0"}));
        }
    }

    // Error codes are ignored because the connection may already be gone.
    void leave() {
        asio::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }

    const std::string& id() const { return id_; }
    std::int64_t lastSeq() const { return seq_; }
    std::vector<std::int64_t>& latencies() { return latencies_; }
    const std::unordered_map<std::string, SenderTrack>& tracks() const { return tracks_; }
    bool authenticated() const { return authenticated_; }
    bool disconnected() const { return disconnected_; }
    static std::atomic<std::int64_t> sent_;

private:
    // Queues a frame and starts a write only if none is running; otherwise the handler of the
    // running write picks the frame up. Two async_write calls at once on one socket could mix
    // their bytes.
    void send(std::string text) {
        const bool idle = out_.empty();
        net::appendFrame(out_, text);
        if (idle && !writing_) writeMore();
    }
    void writeMore() {
        if (out_.empty()) return;
        writing_ = true;
        // The buffer given to async_write must not change until its handler runs. New frames
        // therefore gather in out_ while inFlight_ is being sent, and go out together in the next
        // write.
        inFlight_.swap(out_);
        out_.clear();
        asio::async_write(socket_, asio::buffer(inFlight_), [this](const asio::error_code& ec, std::size_t) {
            writing_ = false;
            if (ec) return;
            inFlight_.clear();
            writeMore();
        });
    }
    void readMore() {
        socket_.async_read_some(asio::buffer(buf_), [this](const asio::error_code& ec, std::size_t n) {
            // The server closing the connection arrives here as an error too. No further read is
            // started, so the flag stays set for the final count.
            if (ec) {
                disconnected_ = true;
                return;
            }
            // Taken once per read and before decoding, so the time spent on earlier frames of the
            // same read is not added to the latency of later ones.
            const std::int64_t now = nowMicros();
            // A read may bring several frames or only part of one; the decoder keeps the rest for
            // the next feed.
            decoder_.feed(buf_.data(), n);
            while (auto m = decoder_.next()) onMessage(*m, now);
            readMore();
        });
    }
    void onMessage(const std::string& text, std::int64_t now) {
        using net::Command;
        const auto in = net::Incoming::parse(text, net::Side::ToClient);
        if (!in) return;
        if (in->command() == Command::AC_UPD) {
            // The damage field carries, after the total, the send time in microseconds and the
            // sequence number (the arena relays those figures as they are).
            const auto sender = in->text(net::toClient(Command::AC_UPD, "senderId"));
            const auto damage = in->text(net::toClient(Command::AC_UPD, "totalDamage"));
            if (!sender || !damage) return;
            const auto figures = net::splitView(*damage, net::SEP_VALUE);
            if (figures.size() != 3) return;
            // For a damage field "0|1500000|7" read at 1502300 the latency is 2300 microseconds.
            latencies_.push_back(now - toInt(figures[1]));
            SenderTrack& tr = tracks_[std::string(*sender)];
            const std::int64_t seq = toInt(figures[2]);
            // Fixes where counting starts for this sender; what it sent before this client first
            // heard it is not expected.
            if (tr.firstSeq < 0) tr.firstSeq = seq;
            tr.lastSeq = std::max(tr.lastSeq, seq);
            ++tr.count;
        } else if (in->command() == Command::PL_RES) {
            if (in->text(net::toClient(Command::PL_RES, "status")) == net::STATUS_OK) authenticated_ = true;
        }
    }

    // A player's reads, writes and timer all use this one context, which a single thread runs.
    // That is why the fields below need no lock.
    asio::io_context& io_;
    tcp::socket socket_;
    int index_;
    std::string name_, id_, token_;
    std::string out_, inFlight_;
    bool writing_ = false;
    bool authenticated_ = false;
    bool disconnected_ = false;
    bool gun_ = false;
    std::int64_t seq_ = 0;
    std::array<char, 64 * 1024> buf_{};
    net::FrameDecoder decoder_;
    std::vector<std::int64_t> latencies_;
    std::unordered_map<std::string, SenderTrack> tracks_;
};

std::atomic<std::int64_t> Player::sent_{0};

// Takes the element at position p * (n - 1), rounded down: of 100 values p 0.99 picks index 98 of
// the sorted order. nth_element only places that one correctly and reorders v on the way.
// Microseconds become milliseconds, and an empty list gives 0.
double percentile(std::vector<std::int64_t>& v, double p) {
    if (v.empty()) return 0;
    std::size_t k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return static_cast<double>(v[k]) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", arenaHost, arena = "furball", password = "loadgen-password",
                prefix = "lg";
    int basePort = 54020, players = 32, threads = 0;
    double seconds = 10;
    CLI::App cli{"Velkor arena load generator"};
    cli.add_option("--host", host, "server address")->capture_default_str();
    cli.add_option("--arena-host", arenaHost,
                   "the arena's address when it runs on another host (default: --host)");
    cli.add_option("--base-port", basePort, "account port; the arenas are +1..+4")->capture_default_str();
    cli.add_option("--arena", arena, "furball, teamfurball, friendly or advanced")->capture_default_str();
    cli.add_option("--players", players, "simulated players")->capture_default_str();
    cli.add_option("--seconds", seconds, "flying time")->capture_default_str();
    cli.add_option("--threads", threads, "client threads (0: half the cores)")->capture_default_str();
    cli.add_option("--name-prefix", prefix, "account names are prefix + number")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    const int offset = arenaOffset(arena);
    // At least one player is required, since the tick phase below divides by the number of
    // players.
    if (offset < 0 || players < 1) {
        std::fprintf(stderr, "velkor-loadgen: unknown arena '%s' or no players\n", arena.c_str());
        return 2;
    }
    // hardware_concurrency() may return 0, and half of one core is 0 as well; the minimum of 1
    // covers both.
    if (threads <= 0) threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    // More threads than players would leave some without work.
    threads = std::min(threads, players);

    asio::error_code ec;
    // make_address accepts numeric addresses only; a host name ends up in the error below.
    auto address = asio::ip::make_address(host, ec);
    if (ec) {
        std::fprintf(stderr, "velkor-loadgen: bad host '%s'\n", host.c_str());
        return 2;
    }
    const tcp::endpoint account(address, static_cast<unsigned short>(basePort));
    auto arenaAddress = arenaHost.empty() ? address : asio::ip::make_address(arenaHost, ec);
    // With no arena host given, ec still holds the success of the first parse and this test
    // passes.
    if (ec) {
        std::fprintf(stderr, "velkor-loadgen: bad arena host '%s'\n", arenaHost.c_str());
        return 2;
    }
    const tcp::endpoint arenaEnd(arenaAddress, static_cast<unsigned short>(basePort + offset));

    // Each io_context sits behind a pointer because it cannot be moved and the players keep
    // references to it. Declared before the players, it is destroyed after them.
    std::vector<std::unique_ptr<asio::io_context>> ios;
    for (int t = 0; t < threads; ++t) ios.push_back(std::make_unique<asio::io_context>());
    std::vector<std::unique_ptr<Player>> all;
    for (int i = 0; i < players; ++i)
        all.push_back(std::make_unique<Player>(*ios[static_cast<std::size_t>(i % threads)], i,
                                               prefix + std::to_string(i)));

    // Log-ins in parallel (password hashing on the server is the slow part).
    std::atomic<int> next{0}, failures{0};
    std::mutex errorLock;
    std::string firstError;
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t)
        loggers.emplace_back([&] {
            // Threads draw the next index from a shared counter, so each player is logged in by
            // exactly one thread and a slow log-in holds up only its own. The overshoot past the
            // last player does no harm.
            for (int i; (i = next++) < players;) {
                std::string error;
                if (!all[static_cast<std::size_t>(i)]->logIn(account, password, error)) {
                    ++failures;
                    std::lock_guard lock(errorLock);
                    if (firstError.empty()) firstError = error;
                }
            }
        });
    for (auto& t : loggers) t.join();
    if (failures > 0) {
        std::fprintf(stderr, "velkor-loadgen: %d log-ins failed: %s\n", failures.load(), firstError.c_str());
        return 1;
    }
    for (auto& p : all) {
        std::string error;
        if (!p->joinArena(arenaEnd, error)) {
            std::fprintf(stderr, "velkor-loadgen: %s\n", error.c_str());
            return 1;
        }
    }

    // Each thread runs its io_context; every player flies on its own 200 ms tick, the players' ticks
    // spread evenly over the period as real clients' would be.
    std::atomic<bool> flying{true};
    const auto start = Clock::now();
    // Timer i uses the same i % threads as player i, which puts its ticks and the player's network
    // handlers on the same thread.
    std::vector<std::unique_ptr<asio::steady_timer>> timers;
    for (std::size_t i = 0; i < all.size(); ++i)
        timers.push_back(std::make_unique<asio::steady_timer>(*ios[i % static_cast<std::size_t>(threads)]));
    // Arms one tick, whose handler flies the player and arms the next. The handlers refer to this
    // function, the timers and the players, all of which outlive the runner threads.
    std::function<void(std::size_t, int)> tick = [&](std::size_t i, int n) {
        // With 32 players the period of 200000 microseconds is cut into steps of 6250, so player 8
        // ticks 50 ms after player 0.
        const auto phase = std::chrono::microseconds(200000 * static_cast<std::int64_t>(i) / players);
        // Each deadline is counted from the common start and not from now, so a late tick does not
        // push back those that follow.
        timers[i]->expires_at(start + std::chrono::milliseconds(200 * n) + phase);
        timers[i]->async_wait([&, i, n](const asio::error_code& e) {
            if (e || !flying) return;
            all[i]->fly(std::chrono::duration<double>(Clock::now() - start).count());
            tick(i, n + 1);
        });
    };
    // First ticks are armed before any runner exists, so no handler can run during this loop.
    for (std::size_t i = 0; i < all.size(); ++i) tick(i, 0);
    std::vector<std::thread> runners;
    for (int t = 0; t < threads; ++t)
        runners.emplace_back([&, t] {
            asio::io_context& io = *ios[static_cast<std::size_t>(t)];
            // Keeps run_for going until its time is up even when no handler is pending, as after a
            // disconnect.
            auto work = asio::make_work_guard(io);
            io.run_for(
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds + 2.0)));
        });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    flying = false; // the last updates drain during the two seconds the runners still read
    for (auto& t : runners) t.join();

    // Lost: updates a receiver should have had from a sender since it first heard from it.
    std::vector<std::int64_t> latencies;
    std::int64_t lost = 0, received = 0;
    int dropped = 0;
    std::unordered_map<std::string, std::int64_t> lastSent;
    // Read after the join, so these sequence numbers are final.
    for (auto& p : all) lastSent[p->id()] = p->lastSeq();
    for (auto& p : all) {
        dropped += p->disconnected() ? 1 : 0;
        for (const auto& [sender, tr] : p->tracks()) {
            // Expected updates run from the first one heard to the sender's last. With last 50,
            // first 3 and 47 received, 50 - 3 + 1 - 47 leaves 1 lost. The floor of 0 keeps a
            // surplus for one sender from hiding losses of another.
            lost += std::max<std::int64_t>(0, lastSent[sender] - tr.firstSeq + 1 - tr.count);
            received += tr.count;
        }
        latencies.insert(latencies.end(), p->latencies().begin(), p->latencies().end());
    }
    // Closing comes after the counting, and with the runners gone no handler can mark these closes
    // as disconnects.
    for (auto& p : all) p->leave();

    const double p50 = percentile(latencies, 0.50), p99 = percentile(latencies, 0.99);
    const double max =
        latencies.empty()
            ? 0
            : static_cast<double>(*std::max_element(latencies.begin(), latencies.end())) / 1000.0;
    std::printf("sent %lld\n", static_cast<long long>(Player::sent_.load()));
    std::printf("received %lld\n", static_cast<long long>(received));
    std::printf("disconnected %d\n", dropped);
    std::printf("p50_ms %.3f\n", p50);
    std::printf("p99_ms %.3f\n", p99);
    std::printf("max_ms %.3f\n", max);
    std::printf("players %d p99_ms %.3f lost %lld\n", players, p99, static_cast<long long>(lost));
    // A load run passes only when every player stayed connected and every update arrived.
    if (dropped > 0 || lost > 0 || (received == 0 && players > 1)) {
        // A lone player has nobody else to hear, so receiving nothing counts as a failure only
        // from two players up.
        std::fprintf(stderr, "velkor-loadgen: FAILED: %d disconnected, %lld updates lost, %lld received\n",
                     dropped, static_cast<long long>(lost), static_cast<long long>(received));
        return 1;
    }
    return 0;
}

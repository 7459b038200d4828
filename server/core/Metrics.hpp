#pragma once
// The figures an operator watches, for the /metrics page in the Prometheus text format: messages in and
// out per service, how long a message waits and is handled before its answers and relays are queued
// (a histogram per service), and messages refused by reason. One set per process; the socket threads and
// the service thread update it without locks.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server {

/// Bucket bounds in seconds of the relay latency histogram.
inline constexpr std::array<double, 12> kLatencyBuckets{0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                                        0.01,   0.025,   0.05,   0.1,   0.25,   1.0};

struct ServiceCounters {
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> sent{0};
    std::array<std::atomic<std::uint64_t>, kLatencyBuckets.size() + 1> buckets{}; ///< the last is +Inf
    std::atomic<std::uint64_t> latencyCount{0};
    std::atomic<std::uint64_t> latencyNanos{0};

    void observe(std::chrono::nanoseconds d);
};

/// What the page shows beside the counters, filled in by the server at the time of the request.
struct MetricsSnapshot {
    std::vector<std::pair<std::string, int>> players; ///< arena name → players flying
    std::uint64_t databaseErrors = 0;
    bool databaseUp = true;
};

class Metrics {
public:
    /// The process's figures.
    static Metrics& process();

    /// The counters of one service ("account", "arena Furball", ...), made on first use; stable address.
    ServiceCounters& service(std::string_view name);
    /// A message refused before or by its handler ("rate_limit", "spoofed", "malformed", "update_rate").
    void refused(std::string_view reason);
    std::uint64_t refusedCount(std::string_view reason);

    /// The whole page.
    std::string render(const MetricsSnapshot& s);

private:
    std::mutex lock_;
    std::map<std::string, std::unique_ptr<ServiceCounters>, std::less<>> services_;
    std::map<std::string, std::uint64_t, std::less<>> refused_;
};

} // namespace server

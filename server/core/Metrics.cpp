/*
 * Collects counters from the running services and turns them into one text page. A service looks
 * up its ServiceCounters by name under the lock, then updates the atomics through the reference
 * without it; refusals are plain integers and take the lock each time. observe() puts a sample in
 * a single bucket, and render() adds the buckets up into the cumulative form that Prometheus
 * histograms use.
 */
#include "server/core/Metrics.hpp"

#include <fmt/format.h>

namespace server {

// Finds the first bound that is not below the duration: 3 ms passes 0.0025 and stops at index 5,
// the 0.005 bucket. A duration equal to a bound stays in that bound's bucket, and anything above
// 1.0 runs off the bounds into the last slot, index 12.
void ServiceCounters::observe(std::chrono::nanoseconds d) {
    const double seconds = std::chrono::duration<double>(d).count();
    std::size_t i = 0;
    while (i < kLatencyBuckets.size() && seconds > kLatencyBuckets[i]) ++i;
    buckets[i].fetch_add(1, std::memory_order_relaxed);
    latencyCount.fetch_add(1, std::memory_order_relaxed);
    // The sum is unsigned, so a negative duration adds 0 instead of wrapping to a huge number.
    latencyNanos.fetch_add(static_cast<std::uint64_t>(d.count() > 0 ? d.count() : 0),
                           std::memory_order_relaxed);
}

Metrics& Metrics::process() {
    static Metrics m;
    return m;
}

// The counters sit behind a unique_ptr and no method erases them, so the reference stays valid
// after the lock is released, even as other services are added.
ServiceCounters& Metrics::service(std::string_view name) {
    std::lock_guard lock(lock_);
    auto it = services_.find(name);
    if (it == services_.end())
        it = services_.emplace(std::string(name), std::make_unique<ServiceCounters>()).first;
    return *it->second;
}

void Metrics::refused(std::string_view reason) {
    std::lock_guard lock(lock_);
    auto it = refused_.find(reason);
    if (it == refused_.end()) it = refused_.emplace(std::string(reason), 0).first;
    ++it->second;
}

std::uint64_t Metrics::refusedCount(std::string_view reason) {
    std::lock_guard lock(lock_);
    // Looks up without inserting, so asking about an unknown reason does not add it to the page.
    auto it = refused_.find(reason);
    return it == refused_.end() ? 0 : it->second;
}

std::string Metrics::render(const MetricsSnapshot& s) {
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out.push_back('\n');
    };
    line("# HELP velkor_players Players flying in an arena this process serves (all arenas on the account "
         "role).");
    line("# TYPE velkor_players gauge");
    for (const auto& [arena, n] : s.players) line(fmt::format("velkor_players{{arena=\"{}\"}} {}", arena, n));

    // Held to the end of the page, because service() and refused() may insert into the maps walked
    // below. The atomics can still move while they are read.
    std::lock_guard lock(lock_);
    line("# HELP velkor_messages_received_total Messages handed to a service.");
    line("# TYPE velkor_messages_received_total counter");
    for (const auto& [name, c] : services_)
        line(fmt::format("velkor_messages_received_total{{service=\"{}\"}} {}", name, c->received.load()));
    line("# HELP velkor_messages_sent_total Messages a service queued to its connections.");
    line("# TYPE velkor_messages_sent_total counter");
    for (const auto& [name, c] : services_)
        line(fmt::format("velkor_messages_sent_total{{service=\"{}\"}} {}", name, c->sent.load()));
    line("# HELP velkor_relay_latency_seconds From a message's arrival to its answers and relays being "
         "queued.");
    line("# TYPE velkor_relay_latency_seconds histogram");
    for (const auto& [name, c] : services_) {
        // Bucket counts of 2, 0 and 3 are printed as 2, 2 and 5, since each line counts the
        // samples up to its bound.
        std::uint64_t cumulative = 0;
        for (std::size_t i = 0; i < c->buckets.size(); ++i) {
            cumulative += c->buckets[i].load();
            std::string le = i < kLatencyBuckets.size() ? fmt::format("{}", kLatencyBuckets[i]) : "+Inf";
            line(fmt::format("velkor_relay_latency_seconds_bucket{{service=\"{}\",le=\"{}\"}} {}", name, le,
                             cumulative));
        }
        // Nanoseconds become seconds with nine decimals, so no digit is cut off: 1500000 prints as
        // 0.001500000.
        line(fmt::format("velkor_relay_latency_seconds_sum{{service=\"{}\"}} {:.9f}", name,
                         static_cast<double>(c->latencyNanos.load()) / 1e9));
        line(fmt::format("velkor_relay_latency_seconds_count{{service=\"{}\"}} {}", name,
                         c->latencyCount.load()));
    }
    line("# HELP velkor_refused_messages_total Messages dropped, by reason.");
    line("# TYPE velkor_refused_messages_total counter");
    for (const auto& [reason, n] : refused_)
        line(fmt::format("velkor_refused_messages_total{{reason=\"{}\"}} {}", reason, n));
    line("# HELP velkor_database_errors_total Failed database statements and lost connections.");
    line("# TYPE velkor_database_errors_total counter");
    line(fmt::format("velkor_database_errors_total {}", s.databaseErrors));
    line("# HELP velkor_database_up Whether the database answered just now.");
    line("# TYPE velkor_database_up gauge");
    line(fmt::format("velkor_database_up {}", s.databaseUp ? 1 : 0));
    return out;
}

} // namespace server

/*
 * Records known message counts and latencies in the process-wide Metrics object, renders the text
 * page and looks for exact lines in it. The render call itself supplies the arena players, the
 * database error count and the database state, while the other figures come from the shared
 * counters.
 */
#include "server/core/Metrics.hpp"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(Metrics, ThePageCountsPerServiceAndTheHistogramIsCumulative) {
    Metrics& m = Metrics::process();
    ServiceCounters& c = m.service("metrics-test");
    EXPECT_EQ(&c, &m.service("metrics-test")) << "one set of counters per service";
    c.received += 3;
    c.sent += 5;
    c.observe(std::chrono::microseconds(50));  // first bucket
    c.observe(std::chrono::microseconds(700)); // 0.001
    c.observe(std::chrono::seconds(3));        // +Inf only
    // The object is shared by the whole process, so "spoofed" may already have been counted. The
    // test compares with this starting value instead of with 1.
    const auto before = m.refusedCount("spoofed");
    m.refused("spoofed");
    EXPECT_EQ(m.refusedCount("spoofed"), before + 1);

    std::string page = m.render({{{"Furball", 7}}, 4, false});
    // The added newline ends the match at the line's end, so a value of 3 cannot pass for 30.
    auto has = [&](const std::string& line) { return page.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(has("velkor_players{arena=\"Furball\"} 7")) << page;
    EXPECT_TRUE(has("velkor_messages_received_total{service=\"metrics-test\"} 3"));
    EXPECT_TRUE(has("velkor_messages_sent_total{service=\"metrics-test\"} 5"));
    // A bucket counts each latency up to its bound: 50 us is in from 0.0001 on, 700 us joins at
    // 0.001, and 3 s is past 1, which gives 1, 1, 2, 2 and 3.
    EXPECT_TRUE(has("velkor_relay_latency_seconds_bucket{service=\"metrics-test\",le=\"0.0001\"} 1"));
    EXPECT_TRUE(has("velkor_relay_latency_seconds_bucket{service=\"metrics-test\",le=\"0.0005\"} 1"));
    EXPECT_TRUE(has("velkor_relay_latency_seconds_bucket{service=\"metrics-test\",le=\"0.001\"} 2"));
    EXPECT_TRUE(has("velkor_relay_latency_seconds_bucket{service=\"metrics-test\",le=\"1\"} 2"));
    EXPECT_TRUE(has("velkor_relay_latency_seconds_bucket{service=\"metrics-test\",le=\"+Inf\"} 3"));
    EXPECT_TRUE(has("velkor_relay_latency_seconds_count{service=\"metrics-test\"} 3"));
    EXPECT_TRUE(has("velkor_refused_messages_total{reason=\"spoofed\"} " + std::to_string(before + 1)));
    EXPECT_TRUE(has("velkor_database_errors_total 4"));
    EXPECT_TRUE(has("velkor_database_up 0"));
    EXPECT_TRUE(has("# TYPE velkor_relay_latency_seconds histogram"));
}

} // namespace
} // namespace server

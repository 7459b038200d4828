// The hand-over between the socket threads and the service thread: order, what is read before a close,
// and a close decided by the service.
#include "server/TestClient.hpp"
#include "server/core/Listener.hpp"
#include "server/core/SocketThreads.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace {

using namespace servertest;
using server::FramedConnection;

/// Records what each connection delivered; closes a connection on "quit".
class RecordingService final : public server::Service {
public:
    std::string_view name() const override { return "recording"; }
    void onOpen(const std::shared_ptr<FramedConnection>&) override {}
    void onMessage(const std::shared_ptr<FramedConnection>& conn, std::string_view text) override {
        std::lock_guard lock(mutex_);
        EXPECT_FALSE(closed_.count(conn->id())) << "a message after the close";
        messages_[conn->id()].emplace_back(text);
        if (text == "quit") conn->close("asked to");
    }
    void onClose(FramedConnection& conn) override {
        std::lock_guard lock(mutex_);
        closed_[conn.id()] = true;
        changed_.notify_all();
    }

    bool waitForCloses(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return closed_.size() >= n; });
    }
    std::map<FramedConnection::Id, std::vector<std::string>> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<FramedConnection::Id, std::vector<std::string>> messages_;
    std::map<FramedConnection::Id, bool> closed_;
};

class FramedConnectionThreads : public ::testing::Test {
protected:
    FramedConnectionThreads() : sockets_(3), listener_(io_, sockets_, service_, limits(), 1000, addresses_) {
        std::string error;
        EXPECT_TRUE(listener_.listen("127.0.0.1", 0, error)) << error;
        thread_ = std::thread([this] { io_.run(); });
    }
    ~FramedConnectionThreads() override {
        std::promise<void> stopped;
        asio::post(io_, [&] {
            listener_.stop();
            stopped.set_value();
        });
        stopped.get_future().wait();
        sockets_.stop();
        io_.stop();
        thread_.join();
    }
    static server::ConnectionLimits limits() {
        server::ConnectionLimits l;
        l.messageBurst = 1000;
        return l;
    }

    RecordingService service_;
    server::AddressBook addresses_{{1000, 1000, 64 << 20, 64 << 20}};
    server::SocketThreads sockets_; // before io_: the sockets outlive the handlers that hold them
    asio::io_context io_;
    server::Listener listener_;
    std::thread thread_;
};

std::string frames(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const auto& t : texts) net::appendFrame(bytes, t);
    return bytes;
}

TEST_F(FramedConnectionThreads, WhatAClientSentJustBeforeClosingReachesTheServiceInOrder) {
    // Sent in one write and followed at once by the close: the end of stream is seen on a socket
    // thread while the messages are still on their way to the service thread.
    std::vector<std::string> texts;
    for (int i = 0; i < 10; ++i) texts.push_back("m" + std::to_string(i));
    constexpr int CLIENTS = 40;
    for (int c = 0; c < CLIENTS; ++c) {
        TestClient client(listener_.port());
        ASSERT_TRUE(client.sendRaw(frames(texts)));
        client.close();
    }
    ASSERT_TRUE(service_.waitForCloses(CLIENTS));
    const auto seen = service_.messages();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(CLIENTS));
    for (const auto& [id, got] : seen) EXPECT_EQ(got, texts) << "connection " << id;
}

TEST_F(FramedConnectionThreads, AConnectionTheServiceClosesDeliversNothingMore) {
    TestClient client(listener_.port());
    ASSERT_TRUE(client.sendRaw(frames({"a", "quit", "b", "c"})));
    EXPECT_TRUE(client.waitClosed());
    ASSERT_TRUE(service_.waitForCloses(1));
    const auto seen = service_.messages();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.begin()->second, (std::vector<std::string>{"a", "quit"}));
}

} // namespace

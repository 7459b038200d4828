#pragma once
// One TCP connection to the game server. A connect thread (re)connects by itself, backing off (with
// jitter) while connections keep failing; a receive thread per connection decodes frames and appends
// the texts to a bounded queue under its lock, the only structure shared with the main thread. The main
// thread reads the status, drains the queue and sends synchronously. A frame that is not a text frame
// is a framing error: the connection is dropped and replaced.

#include "net/NetworkUtil.hpp"
#include "net/Protocol.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace net {

class VkTcpClient {
public:
    static constexpr int CONNECTING = 0; ///< an attempt is running; also the state of a new object
    static constexpr int FAILED = 1;     ///< the last attempt, read or write failed; a retry follows
    static constexpr int CONNECTED = 2;  ///< the socket is open and the receive thread runs

    /// Handshake states kept by scene controllers, one per connection they own.
    static constexpr int AUT_STATE_NOT = 0;
    static constexpr int AUT_STATE_SENT = 1;
    static constexpr int AUT_STATE_OK = 2;

    /// The game server's address, one host for the account and the arena ports (a setting).
    static inline std::string ACCOUNT_SERVER_HOST = "127.0.0.1";
    static inline std::string ONLINE_SERVER_HOST = "127.0.0.1";
    static constexpr int ACCOUNT_SERVER_PORT = net::ACCOUNT_SERVER_PORT;
    static constexpr int FURBALL_SERVER_PORT = net::FURBALL_SERVER_PORT;
    static constexpr int TEAM_FURBALL_SERVER_PORT = net::TEAM_FURBALL_SERVER_PORT;
    static constexpr int FRIENDLY_SERVER_PORT = net::FRIENDLY_SERVER_PORT;
    static constexpr int ADVANCED_SERVER_PORT = net::ADVANCED_SERVER_PORT;

    /// Socket send and receive buffer size in bytes (not a message size limit).
    static constexpr int dataBufferSize = 4096;
    /// A send that cannot hand its bytes to the socket for this long fails (status FAILED).
    static constexpr int SEND_TIMEOUT_SECONDS = 5;
    /// Received messages waiting beyond these bounds are dropped (and counted).
    static constexpr std::size_t MAX_QUEUED_MESSAGES = 10000;
    static constexpr std::size_t MAX_QUEUED_BYTES = 16u << 20;
    /// A refused attempt is repeated after a second. After a connection that ended within
    /// STABLE_SECONDS (a server that closes at once, or a framing error) the wait before the next one
    /// grows from the first to the last retry time while that keeps happening; each wait is cut by a
    /// random part of up to half, so many clients do not come back in step.
    static constexpr int FIRST_RETRY_MS = 100;
    static constexpr int LAST_RETRY_MS = 4000;
    static constexpr int STABLE_SECONDS = 5;

    using NetworkUtil = net::NetworkUtil;
    using TimeUtil = net::TimeUtil;

    /// Stores host and port; status CONNECTING; nothing connects until Start.
    VkTcpClient(std::string host, int port);
    /// Closes the client.
    ~VkTcpClient();
    VkTcpClient(const VkTcpClient&) = delete;
    VkTcpClient& operator=(const VkTcpClient&) = delete;

    /// Starts the connect thread (once; later calls, and calls after Close, do nothing).
    void Start();
    /// CONNECTING, FAILED or CONNECTED; may be a moment stale.
    int GetStatus() const;
    /// Whether a received message waits in the queue.
    bool HasMessage();
    /// The oldest received message, removed from the queue; nothing when the queue is empty.
    std::optional<std::string> NextMessage();
    /// Writes one frame on the calling thread (the main thread). Without a socket the message is
    /// dropped; a write error sets FAILED. Never throws.
    void SendMessageTcp(std::string_view msg);
    /// Stops both threads and drops the socket. Returns promptly even while a connect or read is
    /// blocked; may be called on a client that never started or already closed.
    void Close();

    const std::string& host() const { return _host; }
    /// Connection attempts begun and failures seen (attempts, reads, writes) since Start; for
    /// diagnostics, since a FAILED status may last only milliseconds.
    std::int64_t connectAttempts() const;
    std::int64_t failureCount() const;
    /// Received messages dropped because the queue was full, or because they were empty.
    std::int64_t droppedMessages() const;
    int port() const { return _port; }

    /// The status line text: "CONNECTING", "FAILED CONNECTION", "CONNECTED", else "UNKNOWN STATE".
    static std::string_view statusText(int status);

    struct Shared;

private:
    std::string _host;
    int _port;
    std::shared_ptr<Shared> shared_;
    std::thread clientThread;
    bool started_ = false;
    bool closed_ = false;
};

} // namespace net

/// Game code names the client without the namespace, like every other Vk class.
using VkTcpClient = net::VkTcpClient;

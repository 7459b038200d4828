#pragma once
// What one listening port does with its connections. The account server is one Service; each arena
// server is another, on its own port, sharing the same service thread, listener and framed connection.

#include <memory>
#include <string_view>

namespace server {

class FramedConnection;

class Service {
public:
    virtual ~Service() = default;
    /// Name for the log ("account", "arena Furball", ...).
    virtual std::string_view name() const = 0;
    /// A new connection is open and reading.
    virtual void onOpen(const std::shared_ptr<FramedConnection>& conn) = 0;
    /// One received message text (an empty text for a frame of another type). Runs on the service thread.
    virtual void onMessage(const std::shared_ptr<FramedConnection>& conn, std::string_view text) = 0;
    /// The connection closed (by either side, a limit or a timeout); called once, after onOpen.
    virtual void onClose(FramedConnection& conn) = 0;
};

} // namespace server

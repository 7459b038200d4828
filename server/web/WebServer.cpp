/*
 * Serves one HTTP request per connection. take admits a socket and wraps it in a WebSession, which
 * reads until the blank line after the headers, lets respond build the answer, writes it and
 * closes. Pending asynchronous handlers own the session through shared_from_this, while the
 * server's waiting lists hold only weak pointers. The lists and the open count have no lock, so
 * the handlers must not run concurrently.
 */
#include "server/web/WebServer.hpp"

#include "server/core/AddressBook.hpp"
#include "server/core/ServerLog.hpp"
#include "server/web/WebPages.hpp"

namespace server {

namespace {

// Checked after each read of up to 2048 bytes, so a buffer can reach 8192 + 2048 = 10240 bytes
// before the request is answered or refused.
constexpr std::size_t kMaxRequest = 8 * 1024;

// For HEAD the body is left out, but Content-Length still gives the size a GET would return.
std::string response(int code, std::string_view reason, const std::string& body, bool head,
                     std::string_view type = "text/html; charset=utf-8") {
    std::string out = "HTTP/1.1 " + std::to_string(code) + " " + std::string(reason) + "\r\n";
    out += "Content-Type: " + std::string(type) + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\nX-Content-Type-Options: nosniff\r\n"
           "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n"
           "Cache-Control: no-store\r\n\r\n";
    if (!head) out += body;
    return out;
}

} // namespace

// Holds the store and the operator pages by reference, so both must outlive every session that may
// still answer. The count is shared instead, because the destructor lowers it even if the server
// object has gone.
struct WebSession : std::enable_shared_from_this<WebSession> {
    WebSession(asio::ip::tcp::socket s, AccountStore& st, const OperatorPages& p,
               std::shared_ptr<std::size_t> open)
        : socket(std::move(s)), store(st), pages(p), timer(socket.get_executor()),
          openCount(std::move(open)) {
        ++*openCount;
    }
    ~WebSession() { --*openCount; }

    void start() {
        timer.expires_after(std::chrono::seconds(10));
        // The deadline covers reading and writing together. Its handler also keeps the session
        // alive, so close and write cancel the timer to release that reference early; the handler
        // then sees an error and does nothing.
        timer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (!ec) {
                asio::error_code ignored;
                self->socket.close(ignored);
            }
        });
        read();
    }

    void read() {
        socket.async_read_some(
            asio::buffer(buf), [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                if (ec) return;
                self->request.append(self->buf.data(), n);
                // Searches the whole accumulated text because the blank line may be split between
                // two reads. This comes before the size check, so a request completed by its last
                // chunk is still answered.
                if (self->request.find("\r\n\r\n") != std::string::npos) return self->answer(self->request);
                if (self->request.size() > kMaxRequest)
                    return self->write(response(431, "Request Header Fields Too Large", "", false));
                self->read();
            });
    }

    void answer(const std::string& req) {
        // From here dropFinished takes the session off the waiting lists, so making room for a
        // newcomer does not cut off an answer being sent.
        answered = true;
        write(WebServer::respond(req, store, pages));
    }

    void close() {
        asio::error_code ignored;
        socket.close(ignored);
        timer.cancel();
    }

    void write(std::string text) {
        // Kept in a member because async_write only refers to the buffer, which must live until
        // the handler runs.
        out = std::move(text);
        asio::async_write(socket, asio::buffer(out),
                          [self = shared_from_this()](const asio::error_code&, std::size_t) {
                              asio::error_code ignored;
                              self->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                              self->socket.close(ignored);
                              self->timer.cancel();
                          });
    }

    asio::ip::tcp::socket socket;
    AccountStore& store;
    const OperatorPages& pages;
    asio::steady_timer timer;
    std::shared_ptr<std::size_t> openCount;
    std::array<char, 2048> buf{};
    std::string request, out;
    bool answered = false;
};

WebServer::WebServer(asio::io_context& io, AccountStore& store, std::size_t maxConnections,
                     OperatorPages operatorPages)
    : io_(io), store_(store), maxConnections_(maxConnections), pages_(std::move(operatorPages)),
      acceptor_(io, "web") {}

// Removal keeps the remaining order, so the front of a list stays its oldest waiting connection.
void WebServer::dropFinished(std::deque<std::weak_ptr<WebSession>>& waiting) {
    std::erase_if(waiting, [](const std::weak_ptr<WebSession>& w) {
        auto s = w.lock();
        return !s || s->answered || !s->socket.is_open();
    });
}

bool WebServer::closeOldest(std::deque<std::weak_ptr<WebSession>>& waiting) {
    dropFinished(waiting);
    if (waiting.empty()) return false;
    if (auto s = waiting.front().lock()) s->close();
    waiting.pop_front();
    return true;
}

WebServer::~WebServer() {
    stop();
}

// "GET /scores?x=1 HTTP/1.1" has its spaces at 3 and 15, giving the 11-character target
// "/scores?x=1" and the path "/scores". Headers after the first line are not examined.
std::string WebServer::respond(std::string_view req, AccountStore& store, const OperatorPages& pages) {
    auto lineEnd = req.find("\r\n");
    std::string_view line = req.substr(0, lineEnd);
    auto sp1 = line.find(' ');
    auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos)
        return response(400, "Bad Request", "", false, "text/plain; charset=utf-8");
    std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    bool head = method == "HEAD";
    if (method != "GET" && !head)
        return response(405, "Method Not Allowed", "", false, "text/plain; charset=utf-8");
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    // Without a metrics callback the path falls through to renderPage and ends as a 404.
    if (path == "/metrics" && pages.metrics)
        return response(200, "OK", pages.metrics(), head, "text/plain; version=0.0.4; charset=utf-8");
    if (path == "/health") {
        bool up = pages.databaseReachable ? pages.databaseReachable() : store.reachable();
        return up ? response(200, "OK", "ok: the database answers\n", head, "text/plain; charset=utf-8")
                  : response(503, "Service Unavailable", "failing: the database does not answer\n", head,
                             "text/plain; charset=utf-8");
    }
    auto page = renderPage(path, store);
    if (!page)
        return response(404, "Not Found", "<!DOCTYPE html><title>Not found</title><p>Not found.</p>", head);
    return response(200, "OK", *page, head);
}

bool WebServer::listen(const std::string& address, std::uint16_t port, std::string& error) {
    if (!acceptor_.listen(address, port, error)) return false;
    acceptor_.start([this]() -> asio::io_context& { return io_; },
                    [this](asio::ip::tcp::socket socket) { take(std::move(socket)); });
    return true;
}

void WebServer::take(asio::ip::tcp::socket socket) {
    // Finished entries are pruned lazily: with 256 connections allowed, only once the list exceeds
    // 512.
    if (waiting_.size() > 2 * maxConnections_) dropFinished(waiting_);
    asio::error_code peerError;
    auto peer = socket.remote_endpoint(peerError);
    // A peer that has already disconnected has no address to count against; returning destroys the
    // socket.
    if (peerError) return;
    const std::string key = AddressBook::keyOf(peer.address());
    auto& mine = waitingByAddress_[key];
    dropFinished(mine);
    // An address's ninth waiting connection replaces its oldest one, before the overall limit is
    // considered.
    if (mine.size() >= kMaxWaitingPerAddress) closeOldest(mine);
    // Refuses the newcomer only when the port is full and no session is still waiting for its
    // request. A closed session leaves the count once its handlers have run, so the count may
    // briefly read 257 of 256.
    if (*open_ >= maxConnections_ && !closeOldest(waiting_)) {
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    auto session = std::make_shared<WebSession>(std::move(socket), store_, pages_, open_);
    mine.push_back(session);
    waiting_.push_back(session);
    session->start();
    // Drops addresses with nothing waiting, so the map does not grow with every visitor. It must
    // stay last, as erasing an entry would invalidate the reference "mine".
    if (waitingByAddress_.size() > 4 * maxConnections_)
        for (auto it = waitingByAddress_.begin(); it != waitingByAddress_.end();) {
            dropFinished(it->second);
            it = it->second.empty() ? waitingByAddress_.erase(it) : std::next(it);
        }
}

void WebServer::stop() {
    // Ends accepting only; sessions already open finish on the io_context.
    acceptor_.stop();
}

} // namespace server

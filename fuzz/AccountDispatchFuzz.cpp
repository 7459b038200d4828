// The account server's dispatcher on arbitrary messages over a real loopback connection, with a store in
// memory and one account whose token the corpus knows (id 1, token "0123456789abcdef0123456789abcdef"):
// every handler, authenticated or not, meets whatever a client can send, and the server keeps going.
#include "server/account/AccountService.hpp"
#include "server/account/Passwords.hpp"
#include "server/store/SqliteAccountStore.hpp"

#include <cstdint>
#include <memory>
#include <string>

#include <sodium.h>

namespace {

using namespace server;

struct Harness {
    asio::io_context io;
    SqliteAccountStore store{":memory:"};
    AccountConfig config = [] {
        AccountConfig c = defaultAccountConfig();
        c.passwordHash = {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
        c.hashThreads = 1;
        c.messagesPerSecond = 1e9;
        c.messageBurst = 1e9;
        return c;
    }();
    NoArenas arenas;
    NoKillLedger kills;
    std::unique_ptr<AccountService> service;
    asio::ip::tcp::acceptor acceptor{io};
    asio::ip::tcp::socket peer{io};
    std::shared_ptr<FramedConnection> conn;
    FramedConnection::Id nextId = 1;

    Harness() {
        initCrypto();
        AccountId id = 0;
        store.createAccount({"fuzzer",
                             "fuzzer@example.com",
                             hashPassword("password123", config.passwordHash),
                             1,
                             500,
                             5,
                             10,
                             1,
                             {"PUP_TRN"},
                             "PUP_TRN"},
                            id);
        store.addToken(secretDigest("0123456789abcdef0123456789abcdef"), id, 1LL << 40);
        service = std::make_unique<AccountService>(io, store, config, arenas, kills);
        acceptor.open(asio::ip::tcp::v4());
        acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor.listen();
    }

    /// A fresh connection when the last one was closed (a flood, a full queue).
    FramedConnection& connection() {
        if (conn && conn->isOpen()) return *conn;
        if (peer.is_open()) peer.close();
        peer.connect(acceptor.local_endpoint());
        peer.non_blocking(true);
        asio::ip::tcp::socket s = acceptor.accept();
        conn = std::make_shared<FramedConnection>(std::move(s), io.get_executor(), *service,
                                                  service->connectionLimits(), nextId++, nullptr);
        conn->start();
        return *conn;
    }

    /// Runs what the handlers posted and throws away what the server sent.
    void settle() {
        for (int i = 0; i < 8 && io.poll() > 0; ++i) {
        }
        char buf[65536];
        asio::error_code ec;
        while (peer.read_some(asio::buffer(buf), ec) > 0) {
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* h = new Harness(); // lives for the whole run
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        FramedConnection& c = h->connection();
        h->service->onMessage(h->conn, line);
        (void)c;
        h->settle();
    }
    return 0;
}

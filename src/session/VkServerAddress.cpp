/*
 * Works out the game server's host, ports and web address from the game options on every call and
 * keeps no state. The arena and web ports derive from accountPort(), so one option moves them
 * together.
 */
#include "session/VkServerAddress.hpp"

#include "engine/core/Application.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkNumberText.hpp"

namespace VkServerAddress {

namespace {
constexpr int kWebOffset = 10;
} // namespace

std::string host() {
    if (auto h = engine::Application::option("server"); h && !h->empty()) return *h;
    return net::VkTcpClient::ACCOUNT_SERVER_HOST;
}

int accountPort() {
    // Text that does not parse, zero and anything above 65525 fall back to the built-in port; the
    // upper limit keeps webPort() within 65535.
    if (auto base = engine::Application::option("base-port"))
        if (auto p = vknum::parseInt(*base); p && *p > 0 && *p < 65536 - kWebOffset) return *p;
    return net::VkTcpClient::ACCOUNT_SERVER_PORT;
}

int arenaPort(int defaultPort) {
    // With base-port 6000, the arena one above the default account port gets 6001.
    return accountPort() + (defaultPort - net::VkTcpClient::ACCOUNT_SERVER_PORT);
}

int webPort() {
    return accountPort() + kWebOffset;
}

std::string webUrl(const std::string& path) {
    // A numeric IPv6 host needs brackets in an address.
    const std::string h = host();
    const std::string shown = h.find(':') != std::string::npos ? "[" + h + "]" : h;
    return "http://" + shown + ":" + std::to_string(webPort()) + path;
}

} // namespace VkServerAddress

#pragma once
// Where the game server is: one host for the account, arena and web ports. The game's options
// "server" (host) and "base-port" (the account port; the arenas follow at +1 ... +4 and the web
// pages at +10) override the built-in defaults.

#include <string>

namespace VkServerAddress {

std::string host();
/// The account server's port (54020 unless "base-port" says otherwise).
int accountPort();
/// An arena's port from its default number (FURBALL_SERVER_PORT ... ADVANCED_SERVER_PORT), moved
/// with "base-port".
int arenaPort(int defaultPort);
/// The web pages' port (54030 by default).
int webPort();
/// "http://host:webPort" followed by `path`.
std::string webUrl(const std::string& path);

} // namespace VkServerAddress

#pragma once
// The three pages of the web port: the privacy policy, the player scores and the squadrons.

#include "server/store/AccountStore.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace server {

/// The HTML for a path ("/integritetspolicygeneral.html", "/scores", "/squad"), or nothing (404).
std::optional<std::string> renderPage(std::string_view path, AccountStore& store);

} // namespace server

#pragma once
// HTML text helpers for the web pages.

#include <string>
#include <string_view>
#include <vector>

namespace server {

/// Escapes & < > " ' for use in element text and attribute values.
std::string htmlEscape(std::string_view s);

/// A complete page with the site's frame around `body` (already HTML).
std::string htmlPage(std::string_view title, std::string_view body);

/// A table; header and cells are plain text and get escaped here.
std::string htmlTable(const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows);

} // namespace server

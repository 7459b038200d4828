/*
 * Builds HTML by plain string concatenation. htmlPage escapes its title and htmlTable its header
 * and cells, both through htmlEscape, but a page body goes in unchanged, so text inside it must be
 * escaped beforehand.
 */
#include "server/web/Html.hpp"

namespace server {

// One pass over the input, so the "&" of an inserted entity is not escaped again. Escaping the
// same text twice does show: "<" becomes "&lt;", then "&amp;lt;".
std::string htmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string htmlPage(std::string_view title, std::string_view body) {
    // Escaped once here, since the title appears in both the title element and the heading.
    std::string t = htmlEscape(title);
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + t +
           "</title><style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
           "td,th{border:1px solid #999;padding:4px 10px;text-align:left}</style></head><body><h1>" +
           t + "</h1>\n" + std::string(body) + "\n</body></html>\n";
}

std::string htmlTable(const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows) {
    std::string out = "<table>\n<tr>";
    for (const std::string& h : header) out += "<th>" + htmlEscape(h) + "</th>";
    out += "</tr>\n";
    for (const auto& row : rows) {
        out += "<tr>";
        for (const std::string& c : row) out += "<td>" + htmlEscape(c) + "</td>";
        out += "</tr>\n";
    }
    return out + "</table>";
}

} // namespace server

/*
 * Turns a score answer into text with aligned columns: status, race and list are checked first,
 * then the list is split into lines and each line into its tab-separated parts, which are padded
 * and joined.
 */
#include "scenes/friendly/VkRaceScoreText.hpp"

#include "net/Protocol.hpp"

#include <string_view>
#include <vector>

namespace {

// Empty parts are kept, so two separators in a row still yield a part between them and an empty
// text gives one part. The views point into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(sep, from);
        out.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

// Nothing is cut: a longer text keeps its length and pushes the later columns to the right.
std::string padded(std::string_view s, std::size_t width) {
    std::string out(s);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<std::string> vkRaceScoreText(const net::Incoming& in) {
    using net::Command;
    const auto status = in.text(net::toClient(Command::PLAYER_RACE_SCORE_RES, "status"));
    const auto race = in.text(net::toClient(Command::PLAYER_RACE_SCORE_RES, "race"));
    const auto top = in.text(net::toClient(Command::PLAYER_RACE_SCORE_RES, "top10"));
    if (!status || *status != net::STATUS_OK || !race || trimmed(*race) != "RACE1" || !top)
        return std::nullopt;
    std::string out = "Top :\n";
    int looked = 0;
    for (std::string_view line : split(*top, '\n')) {
        // Skipped lines count too: two malformed ones among the first 11 leave nine rows.
        if (looked++ >= 11) break;
        const std::vector<std::string_view> parts = split(line, '\t');
        if (parts.size() != 3) continue;
        out += padded(parts[0], 12) + " " + padded(parts[1], 12) + " " + padded(parts[2], 4) + "\n";
    }
    return out;
}

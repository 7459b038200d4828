#include "server/arena/RelayChecks.hpp"

#include "net/Grammar.hpp"

#include <charconv>
#include <cmath>
#include <vector>

namespace server {

namespace {

constexpr std::size_t kMaxNumberText = 24;
constexpr std::size_t kMaxNameText = 32;

bool number(std::string_view s) {
    float v = 0;
    if (s.empty() || s.size() > kMaxNumberText) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(v);
}

bool integer(std::string_view s) {
    long v = 0;
    if (s.empty() || s.size() > kMaxNumberText) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool numbers(std::string_view field, std::size_t count) {
    auto parts = net::splitView(field, net::SEP_VALUE);
    if (parts.size() != count) return false;
    for (std::string_view p : parts)
        if (!number(p)) return false;
    return true;
}

/// Printable ASCII without the separators, possibly empty.
bool shortText(std::string_view s, std::size_t max = kMaxNameText) {
    if (s.size() > max) return false;
    for (char c : s)
        if (c < 0x20 || c > 0x7e || c == '|' || c == ';') return false;
    return true;
}

using Fields = std::vector<std::string_view>;

/// The fields of a payload that is within the bound (nothing is split otherwise).
bool split(std::string_view payload, Fields& f) {
    if (payload.size() > kMaxRelayedPayload) return false;
    f = net::splitView(payload, net::SEP_FIELD);
    return true;
}

/// The field count, not counting the empty field a closing ";;" leaves.
std::size_t count(const Fields& f) {
    return !f.empty() && f.back().empty() ? f.size() - 1 : f.size();
}

} // namespace

bool validUpdate(std::string_view payload) {
    Fields f;
    if (!split(payload, f) || count(f) != 9 || !integer(f[0])) return false;
    auto identity = net::splitView(f[1], net::SEP_VALUE);
    if (identity.size() < 3 || identity.size() > 5) return false;
    for (std::string_view part : identity)
        if (!shortText(part)) return false;
    if (!numbers(f[2], 3) || !numbers(f[3], 4) || !numbers(f[4], 3) || !numbers(f[5], 3) || !numbers(f[6], 4))
        return false;
    if (f[7] != "0" && f[7] != "1") return false;
    // The damage total, possibly followed by per-part figures.
    auto damage = net::splitView(f[8], net::SEP_VALUE);
    if (damage.empty() || damage.size() > 8) return false;
    for (std::string_view d : damage)
        if (!integer(d)) return false;
    return true;
}

bool validGun(std::string_view payload) {
    Fields f;
    return split(payload, f) && count(f) == 3 && integer(f[0]) && shortText(f[1], 8) &&
           (f[2] == "0" || f[2] == "1");
}

bool validFire(std::string_view payload, bool artillery) {
    Fields f;
    if (!split(payload, f) || count(f) != (artillery ? 5u : 4u) || !integer(f[0])) return false;
    if (f[1].empty() || !shortText(f[1]) || !numbers(f[2], 3) || !numbers(f[3], 4)) return false;
    return !artillery || number(f[4]);
}

bool validDamage(std::string_view payload) {
    Fields f;
    if (!split(payload, f) || count(f) != 9) return false;
    for (std::size_t i : {2u, 4u, 5u, 6u})
        if (!shortText(f[i])) return false;
    return true;
}

} // namespace server

/*
 * Checks and cleans text that comes from clients: names, mail addresses, passwords, squad names,
 * chat and numbers. The character tests cover ASCII only and don't depend on the locale, so
 * results are the same on every machine. Lengths are counted in bytes. The checks answer yes or
 * no, or give a category, and leave the text alone, while the cleaning and parsing functions
 * return a new value. Nothing is kept between calls.
 */
#include "server/account/Validation.hpp"

#include "net/Grammar.hpp"

#include <charconv>
#include <cmath>

namespace server {

namespace {

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
// Bytes outside A to Z pass unchanged, so accented letters are not folded and differ by case in
// the comparisons below.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Returns a view into the caller's text, not a copy, so that text must outlive the result. Text of
// white space alone gives an empty view.
std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// Reserved names are printed as they are because they have passed the length and character checks.
// Anything else could hold control characters or be very long, so only its size is shown, such as
// "<40-byte name>".
std::string loggableName(std::string_view name) {
    NameCheck c = checkPlayerName(name);
    if (c == NameCheck::Ok || c == NameCheck::Reserved) return std::string(name);
    return "<" + std::to_string(name.size()) + "-byte name>";
}

NameCheck checkPlayerName(std::string_view name) {
    if (name.empty()) return NameCheck::Missing;
    if (name.size() < 3 || name.size() > 16) return NameCheck::Invalid;
    for (char c : name)
        if (!isAlnum(c) && c != '_' && c != '-' && c != '.') return NameCheck::Invalid;
    // Tested after the characters, so Reserved implies a well-formed name. The prefix alone is
    // enough, in any case: "System42" is reserved.
    if (name.size() >= 6 && equalsIgnoreCase(name.substr(0, 6), "SYSTEM")) return NameCheck::Reserved;
    return NameCheck::Ok;
}

bool validEmail(std::string_view email) {
    if (email.size() < 6 || email.size() > 254) return false;
    auto at = email.find('@');
    if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos)
        return false;
    std::string_view local = email.substr(0, at), domain = email.substr(at + 1);
    if (local.size() > 64) return false;
    for (char c : local)
        if (!isAlnum(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') return false;
    if (local.front() == '.' || local.back() == '.') return false;
    int labels = 0;
    std::size_t start = 0;
    // The <= lets the loop run once more after a trailing dot: for "b." the start equals the size,
    // the label is empty and the address is rejected. An empty domain fails in the same way.
    while (start <= domain.size()) {
        auto dot = domain.find('.', start);
        std::string_view label =
            domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!isAlnum(c) && c != '-') return false;
        ++labels;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return labels >= 2;
}

bool validPassword(std::string_view password) {
    if (password.size() < 8 || password.size() > 128) return false;
    // The unsigned type matters: as signed values, bytes from 0x80 up would be below 0x20 and
    // passwords with UTF-8 letters would be refused.
    for (unsigned char c : password)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool validSquadTag(std::string_view tag) {
    if (tag.size() < 2 || tag.size() > 6) return false;
    for (char c : tag)
        if (!isAlnum(c) && c != '_' && c != '-') return false;
    return true;
}

bool validSquadName(std::string_view name) {
    if (name.size() < 3 || name.size() > 24) return false;
    // The length test above makes front() and back() valid here.
    if (name.front() == ' ' || name.back() == ' ') return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c > 0x7e) return false;
        // These characters include the ones that build the protocol's separators, so a name can be
        // placed in a reply without splitting a field.
        if (c == ';' || c == ':' || c == '|' || c == '<' || c == '>' || c == '\\' || c == '\'') return false;
    }
    return true;
}

// Control characters become spaces, separators are removed, and the length is limited last, since
// the earlier steps can shorten the text. The result may be empty, which the chat handlers treat
// as nothing to send.
std::string cleanChat(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) out.push_back(c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c));
    // Removing one separator can join the halves of another (":;;:"), so repeat until none is left.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::string_view sep : {net::SEP_COMMAND, net::SEP_FIELD}) {
            std::size_t p;
            while ((p = out.find(sep)) != std::string::npos) {
                out.erase(p, sep.size());
                changed = true;
            }
        }
    }
    if (out.size() > maxBytes) {
        // out[cut] is the first byte to be dropped; while it continues a UTF-8 character, the cut
        // moves back. With a limit of 5 and "abcdé" (6 bytes), the cut goes from 5 to 4 and leaves
        // "abcd".
        std::size_t cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    return std::string(trim(out));
}

std::optional<std::int64_t> parseInteger(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "12x" is refused, as are " 12", "+12" and numbers beyond 64
    // bits. "-12" is accepted.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseDecimal(std::string_view s) {
    std::string t(trim(s));
    // A decimal comma is taken as a point, so "1,5" reads as 1.5. With two of them, as in
    // "1,234,5", parsing stops early and the text is refused.
    for (char& c : t)
        if (c == ',') c = '.';
    if (t.empty()) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars also reads "inf" and "nan", hence the separate test for a finite number.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Writes a point whatever the locale, so 3 gives "3.00". The value must fit in 64 characters,
// which holds for the preference ranges with their maximum of 170.
std::string formatF2(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

} // namespace server

#pragma once
// Field names of every command, read from the layouts of the command table (Protocol.hpp) at compile
// time: net::toServer(Command::AC_DMG, "amount") is the place of "amount" in what a client sends, and a
// name that is not in the layout does not compile. Layout grammar: fields joined by ";;" (not inside
// parentheses), "name(description)" for a structured field, "a|b|c" for a field of several values,
// "..." for a free-form run of fields, " | " between alternative layouts (the first one naming a field
// decides its place).

#include "net/Protocol.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace net {

/// Which of a command's two layouts: what clients send, or what the server sends.
enum class Side : std::uint8_t { ToServer, ToClient };

/// A field's place in a payload.
struct Field {
    Command command;
    Side side;
    /// Place among the ";;" fields: >= 0 from the first, < 0 from the last (-1 is the last).
    std::int16_t index;
    /// Place among the field's "|" values, or -1 for the whole field.
    std::int16_t member;
    std::string_view name;

    /// The same field counted from the end of its layout, for payloads whose earlier fields may hold
    /// the separator (a password before a reset code).
    constexpr Field fromEnd() const;
    /// The whole field a "|" value belongs to.
    constexpr Field whole() const { return Field{command, side, index, -1, name}; }
};

namespace layout {

inline constexpr std::string_view kAlternative = " | ";

constexpr std::string_view of(Command c, Side s) {
    return s == Side::ToServer ? info(c).toServerFields : info(c).toClientFields;
}

/// The alternative number `n` of a layout, or nothing.
constexpr std::optional<std::string_view> alternative(std::string_view text, int n) {
    for (int i = 0;; ++i) {
        const std::size_t at = text.find(kAlternative);
        if (i == n) return at == std::string_view::npos ? text : text.substr(0, at);
        if (at == std::string_view::npos) return std::nullopt;
        text = text.substr(at + kAlternative.size());
    }
}

/// Calls `visit(index, fieldText)` for every ";;" field of one alternative, parentheses respected.
template <class Visit> constexpr void forEachField(std::string_view alt, Visit&& visit) {
    int depth = 0;
    std::size_t start = 0;
    int index = 0;
    for (std::size_t i = 0; i <= alt.size(); ++i) {
        const bool end = i == alt.size();
        if (!end && alt[i] == '(') ++depth;
        if (!end && alt[i] == ')') --depth;
        if (end || (depth == 0 && alt.substr(i, 2) == ";;")) {
            visit(index++, alt.substr(start, i - start));
            if (!end) ++i;
            start = i + 1;
        }
    }
}

/// The name part of a field text (before any description in parentheses).
constexpr std::string_view namePart(std::string_view field) {
    return field.substr(0, field.find('('));
}

/// Fields of one alternative; a trailing ";;" adds an empty last field, as it does on the wire.
constexpr int fieldCount(std::string_view alt) {
    int n = 0;
    forEachField(alt, [&](int, std::string_view) { ++n; });
    return n;
}

/// Whether the alternative has a free-form run ("...") whose length is not fixed.
constexpr bool isOpen(std::string_view alt) {
    bool open = false;
    forEachField(alt, [&](int, std::string_view f) { open = open || namePart(f) == "..."; });
    return open;
}

constexpr std::optional<Field> find(Command c, Side s, std::string_view name) {
    const std::string_view text = of(c, s);
    for (int a = 0;; ++a) {
        const auto alt = alternative(text, a);
        if (!alt) return std::nullopt;
        const int count = fieldCount(*alt);
        bool afterOpen = false;
        std::optional<Field> found;
        forEachField(*alt, [&](int i, std::string_view f) {
            const std::string_view n = namePart(f);
            if (n == "...") afterOpen = true;
            if (found) return;
            const auto idx = static_cast<std::int16_t>(afterOpen ? i - count : i);
            if (n == name) {
                found = Field{c, s, idx, -1, name};
                return;
            }
            // Single "|" between values; "||" only appears inside descriptions.
            std::string_view rest = n;
            for (std::int16_t m = 0;; ++m) {
                const std::size_t bar = rest.find('|');
                if (rest.substr(0, bar) == name && n.find('|') != std::string_view::npos) {
                    found = Field{c, s, idx, m, name};
                    return;
                }
                if (bar == std::string_view::npos) break;
                rest = rest.substr(bar + 1);
            }
        });
        if (found) return found;
    }
}

} // namespace layout

/// The field `name` in a command's layout; a compile error when the layout has no such name.
consteval Field field(Command c, Side s, std::string_view name) {
    const auto f = layout::find(c, s, name);
    if (!f) throw "the command's layout has no field of that name";
    return *f;
}
/// The field `name` of what a client sends.
consteval Field toServer(Command c, std::string_view name) {
    return field(c, Side::ToServer, name);
}
/// The field `name` of what the server sends.
consteval Field toClient(Command c, std::string_view name) {
    return field(c, Side::ToClient, name);
}

/// Fields of a layout's first alternative (the success layout of an answer).
constexpr int fieldCount(Command c, Side s) {
    return layout::fieldCount(layout::alternative(layout::of(c, s), 0).value_or(""));
}

/// Every request that proves a session begins with the player's id and token, as PL_REQ does; every
/// arena request begins with the sender's id (ProtocolTest holds the table to this).
inline constexpr Field kPlayerId = toServer(Command::PL_REQ, "PlayerId");
inline constexpr Field kPlayerToken = toServer(Command::PL_REQ, "PlayerToken");

constexpr Field Field::fromEnd() const {
    if (index < 0) return *this;
    return Field{command, side, static_cast<std::int16_t>(index - fieldCount(command, side)), member, name};
}

} // namespace net

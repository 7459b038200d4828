/*
 * Checks a received text, gives typed access to its payload fields, and builds texts to send.
 * Parsing yields an object only for a well-formed text with a known command that travels to the
 * given side. The typed readers look a field up by its layout place; on failure they return
 * nothing and record a description of the problem. The fields are views, so the received text must
 * outlive the parsed object.
 */
#include "net/Message.hpp"

#include <charconv>
#include <string>

namespace net {

std::string_view describe(Drop d) {
    switch (d) {
    case Drop::None:
        return "handled";
    case Drop::Malformed:
        return "malformed message";
    case Drop::UnknownCommand:
        return "unknown command";
    case Drop::WrongWay:
        return "command that does not travel this way";
    case Drop::NoHandler:
        return "command without a handler here";
    }
    return "dropped";
}

namespace {

bool travels(const CommandInfo& c, Side side) {
    if (c.dir == Dir::Both) return true;
    return side == Side::ToServer ? c.dir == Dir::ToServer : c.dir == Dir::ToClient;
}

} // namespace

Incoming::Incoming(Command c, Side s, std::string_view payload)
    : command_(c), side_(s), payload_(payload), fields_(splitView(payload, SEP_FIELD)) {}

std::optional<Incoming> Incoming::parse(std::string_view text, Side side, Drop* why) {
    // The reason is optional: a caller that passes null learns only that parsing failed.
    auto drop = [why](Drop d) {
        if (why) *why = d;
        return std::nullopt;
    };
    const std::size_t at = text.find(SEP_COMMAND);
    if (at == std::string_view::npos) return drop(Drop::Malformed);
    const std::string_view payload = text.substr(at + SEP_COMMAND.size());
    if (payload.find(SEP_COMMAND) != std::string_view::npos) return drop(Drop::Malformed);
    // The form is checked first, then the name, then the direction, so a text with several faults
    // reports the earliest of these.
    const auto command = commandFromName(text.substr(0, at));
    if (!command) return drop(Drop::UnknownCommand);
    if (!travels(info(*command), side)) return drop(Drop::WrongWay);
    if (why) *why = Drop::None;
    return Incoming(*command, side, payload);
}

std::optional<std::string_view> Incoming::at(std::size_t i) const {
    if (i >= fields_.size()) return std::nullopt;
    return fields_[i];
}

std::optional<std::size_t> Incoming::position(Field f) const {
    if (f.index >= 0) {
        const auto i = static_cast<std::size_t>(f.index);
        if (i < fields_.size()) return i;
    } else {
        // Negative places count from the end: with 3 fields, -1 gives position 2 and -3 gives
        // position 0, while -4 is missing.
        const auto back = static_cast<std::size_t>(-f.index);
        if (back <= fields_.size()) return fields_.size() - back;
    }
    fail(f, "is missing");
    return std::nullopt;
}

void Incoming::fail(Field f, std::string_view what) const {
    // Each failure replaces the text of the one before, and the readers here do not clear it on
    // success.
    problem_ = std::string(name()) + ": field " + std::to_string(f.index) + " '" + std::string(f.name) +
               "' " + std::string(what) + " (" + std::to_string(fields_.size()) + " fields received)";
}

std::optional<std::string_view> Incoming::text(Field f) const {
    const auto i = position(f);
    if (!i) return std::nullopt;
    const std::string_view whole = fields_[*i];
    if (f.member < 0) return whole;
    std::string_view rest = whole;
    // Skips one separator per step: for member 2 of "a|b|c" the rest becomes "b|c", then "c". A
    // field with too few values fails instead of giving an empty text.
    for (int m = 0; m < f.member; ++m) {
        const std::size_t bar = rest.find(SEP_VALUE);
        if (bar == std::string_view::npos) {
            fail(f, "lacks that value");
            return std::nullopt;
        }
        rest = rest.substr(bar + SEP_VALUE.size());
    }
    return rest.substr(0, rest.find(SEP_VALUE));
}

std::string_view Incoming::textOr(Field f, std::string_view fallback) const {
    return text(f).value_or(fallback);
}

std::optional<std::int64_t> Incoming::integer(Field f) const {
    const auto t = text(f);
    if (!t) return std::nullopt;
    std::string_view digits = *t;
    // from_chars takes a minus but not a plus sign.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The whole text has to be consumed, so "12x" fails, as do an empty text, a lone "+" and a
    // value too large for 64 bits.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        fail(f, "is not an integer");
        return std::nullopt;
    }
    return v;
}

std::optional<double> Incoming::number(Field f) const {
    const auto t = text(f);
    if (!t) return std::nullopt;
    double v = 0;
    // The fixed format takes no exponent: in "1e5" reading stops at the "e", and the end check
    // below refuses it. A leading plus sign is not stripped here, so "+1.5" fails too.
    const auto [end, ec] = std::from_chars(t->data(), t->data() + t->size(), v, std::chars_format::fixed);
    if (t->empty() || ec != std::errc() || end != t->data() + t->size()) {
        fail(f, "is not a number");
        return std::nullopt;
    }
    return v;
}

std::optional<std::string_view> Incoming::span(Field first, Field last) const {
    const auto a = position(first);
    const auto b = position(last);
    if (!a || !b) return std::nullopt;
    // Possible when one place counts from the front and the other from the end: with 3 fields,
    // places 2 and -2 resolve to positions 2 and 1.
    if (*b < *a) {
        fail(last, "comes before the first field of the run");
        return std::nullopt;
    }
    // All fields are views into one text, so the run from the first field's start to the last
    // one's end keeps the separators between them: "a;;b" from "a;;b;;c".
    const char* begin = fields_[*a].data();
    const char* end = fields_[*b].data() + fields_[*b].size();
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

std::optional<std::string_view> Incoming::tail(Field first) const {
    const auto a = position(first);
    if (!a) return std::nullopt;
    const char* begin = fields_[*a].data();
    return std::string_view(begin, static_cast<std::size_t>(payload_.data() + payload_.size() - begin));
}

bool Incoming::complete() const {
    const auto alt = layout::alternative(layout::of(command_, side_), 0).value_or("");
    const auto need = static_cast<std::size_t>(layout::fieldCount(alt));
    // The free-form run counts as one field of the layout but may be absent, hence one less: a
    // layout "x;;...;;y" counts 3 and needs 2. Extra fields are accepted in both cases.
    return layout::isOpen(alt) ? fields_.size() >= need - 1 : fields_.size() >= need;
}

bool Incoming::exact() const {
    const auto alt = layout::alternative(layout::of(command_, side_), 0).value_or("");
    // An open layout has no fixed length, so it is never exact.
    return !layout::isOpen(alt) && fields_.size() == static_cast<std::size_t>(layout::fieldCount(alt));
}

std::string message(Command c, std::string_view payload) {
    return makeMessage(name(c), payload);
}

std::string message(Command c, std::initializer_list<std::string_view> fields) {
    std::string payload;
    bool first = true;
    for (std::string_view f : fields) {
        // A flag rather than a test for an empty payload, because the first field may itself be
        // empty: "" and "x" must give ";;x".
        if (!first) payload.append(SEP_FIELD);
        payload.append(f);
        first = false;
    }
    return makeMessage(name(c), payload);
}

std::string message(Command c, const std::vector<std::string>& fields) {
    return makeMessage(name(c), fields);
}

} // namespace net

#pragma once
// Messages by command: a received text parsed once into its command and fields, read by field name with
// every access range-checked; and the one way to build a message to send.

#include "net/Fields.hpp"
#include "net/Grammar.hpp"
#include "net/Protocol.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

/// Why a received text did not become a message for a handler.
enum class Drop : std::uint8_t {
    None,           ///< handled
    Malformed,      ///< not command "::" payload
    UnknownCommand, ///< a command the table does not have
    WrongWay,       ///< a command that never travels to this side
    NoHandler,      ///< a known command nobody here handles
};

/// A short text for a debug line ("malformed", "unknown command", ...).
std::string_view describe(Drop d);

/// A received message. It views the text it was parsed from, which must outlive it. Field accessors
/// never read out of range: a missing field is nothing, and problem() says which field was missing.
class Incoming {
public:
    /// Parses a text received on side `side` (Side::ToServer on the server, Side::ToClient on a
    /// client). Nothing, with the reason in `why`, when it is not a message of a known command that
    /// travels that way.
    static std::optional<Incoming> parse(std::string_view text, Side side, Drop* why = nullptr);

    Command command() const { return command_; }
    std::string_view name() const { return net::name(command_); }
    Side side() const { return side_; }
    /// Everything after "::".
    std::string_view payload() const { return payload_; }
    /// The ";;" fields received (the empty payload is one empty field).
    std::size_t fieldCount() const { return fields_.size(); }
    /// The field at position i, or nothing.
    std::optional<std::string_view> at(std::size_t i) const;

    /// The field's text (or its "|" value), or nothing when the payload is too short.
    std::optional<std::string_view> text(Field f) const;
    /// The field's text, or `fallback` when it is missing.
    std::string_view textOr(Field f, std::string_view fallback = {}) const;
    /// The whole field as a decimal integer (optional sign, digits only), or nothing.
    std::optional<std::int64_t> integer(Field f) const;
    /// The whole field as an invariant decimal number, or nothing.
    std::optional<double> number(Field f) const;
    /// The text from the start of field `first` to the end of field `last` (both included) with
    /// the separators between them, for a value that may itself hold ";;" (a password, a chat text).
    std::optional<std::string_view> span(Field first, Field last) const;
    /// The text from the start of field `first` to the end of the payload.
    std::optional<std::string_view> tail(Field first) const;

    /// Whether the payload has the number of fields its first layout names (at least that many when
    /// the layout has a free-form run).
    bool complete() const;
    /// Whether the payload has exactly the number of fields its first layout names.
    bool exact() const;

    /// Which field the last failed access wanted, for a debug line ("AC_DMG: field 8 'amount' is
    /// missing"); empty while every access succeeded.
    const std::string& problem() const { return problem_; }

private:
    Incoming(Command c, Side s, std::string_view payload);
    std::optional<std::size_t> position(Field f) const;
    void fail(Field f, std::string_view what) const;

    Command command_;
    Side side_;
    std::string_view payload_;
    std::vector<std::string_view> fields_;
    mutable std::string problem_;
};

/// command "::" payload, the command named by the table.
std::string message(Command c, std::string_view payload = {});
/// command "::" fields joined by ";;".
std::string message(Command c, std::initializer_list<std::string_view> fields);
std::string message(Command c, const std::vector<std::string>& fields);

} // namespace net

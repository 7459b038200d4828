#pragma once
// The text grammar every message shares: command "::" payload; payload fields joined by ";;"; inside a
// field "|" between values and "||" between records; multi-line payloads use "\n" between lines and
// tab between columns; some score lists use "<br>" between entries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

inline constexpr std::string_view SEP_COMMAND = "::";
inline constexpr std::string_view SEP_FIELD = ";;";
inline constexpr std::string_view SEP_VALUE = "|";
inline constexpr std::string_view SEP_RECORD = "||";
inline constexpr std::string_view SEP_LINE = "\n";
inline constexpr std::string_view SEP_COLUMN = "\t";
inline constexpr std::string_view SEP_ENTRY = "<br>";

/// Splits at every occurrence of a non-empty separator, scanning left to right; keeps empty parts, so
/// n separators give n + 1 parts and the empty text gives one empty part.
std::vector<std::string> split(std::string_view text, std::string_view sep);
/// The same without copying; the views point into `text`.
std::vector<std::string_view> splitView(std::string_view text, std::string_view sep);

/// Joins parts with a separator.
std::string join(const std::vector<std::string>& parts, std::string_view sep);

/// A message split into its command and payload.
struct Message {
    std::string command;
    std::string payload;
};

/// Splits a message at every "::"; only a text that gives exactly two parts is a message. The empty
/// text, a text without "::" and one with a second "::" give nothing.
std::optional<Message> parseMessage(std::string_view text);

/// command "::" payload.
std::string makeMessage(std::string_view command, std::string_view payload);
/// command "::" fields joined by ";;".
std::string makeMessage(std::string_view command, const std::vector<std::string>& fields);

/// The payload's fields (split at ";;").
inline std::vector<std::string> fields(std::string_view payload) {
    return split(payload, SEP_FIELD);
}

/// Whether the payload's first ";;"-field is "OK".
bool firstFieldIsOk(std::string_view payload);

} // namespace net

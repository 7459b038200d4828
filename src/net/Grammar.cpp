/*
 * Splits and joins texts at fixed separators, and builds or takes apart messages made of a command
 * and a payload. The copying split and the first-field test both rest on the view-based split,
 * which returns at least one part for any input.
 */
#include "net/Grammar.hpp"

namespace net {

std::vector<std::string_view> splitView(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> parts;
    // An empty separator would be found at the same place for ever, so the text is returned whole.
    if (sep.empty()) {
        parts.push_back(text);
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + sep.size();
    }
    // The rest after the last separator is a part even when empty: "a;;b;;" gives "a", "b" and "".
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<std::string> split(std::string_view text, std::string_view sep) {
    std::vector<std::string> parts;
    for (std::string_view v : splitView(text, sep)) parts.emplace_back(v);
    return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

std::optional<Message> parseMessage(std::string_view text) {
    const std::size_t at = text.find(SEP_COMMAND);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view payload = text.substr(at + SEP_COMMAND.size());
    // The search resumes after the first separator, so "A:::b" is accepted with the payload ":b",
    // while "A::b::c" is refused.
    if (payload.find(SEP_COMMAND) != std::string_view::npos) return std::nullopt;
    return Message{std::string(text.substr(0, at)), std::string(payload)};
}

std::string makeMessage(std::string_view command, std::string_view payload) {
    std::string out;
    out.reserve(command.size() + SEP_COMMAND.size() + payload.size());
    out.append(command).append(SEP_COMMAND).append(payload);
    return out;
}

std::string makeMessage(std::string_view command, const std::vector<std::string>& fields) {
    return makeMessage(command, join(fields, SEP_FIELD));
}

bool firstFieldIsOk(std::string_view payload) {
    return splitView(payload, SEP_FIELD).front() == "OK";
}

} // namespace net

/*
 * Turns a play script's text into a time-ordered list of actions, then replays that list against
 * the input state, the scene's controller and two installable handlers. Loading checks the file
 * and hands its text to the parser, which stops at the first bad line. The player walks the sorted
 * list with one index that only moves forward, and a wait stops that walk until a log listener has
 * seen its text. The listener may run on another thread, so what it shares with the player sits
 * behind a mutex in a separately owned state object.
 */
#include "engine/core/Script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/MessageTarget.hpp"
#include "engine/core/Scene.hpp"

namespace engine {

namespace {

// Carriage return counts as space, so lines ending in CR LF parse like plain ones; the newline is
// missing because `parse` has already cut the text there.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A '#' inside a word is kept: "key a#b" stays whole, while "key a #b" is cut after "key a ".
std::string_view stripComment(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || isSpace(s[i - 1]))) return s.substr(0, i);
    return s;
}

// Splits off the first word; `rest` gets the remainder, trimmed.
std::string_view firstWord(std::string_view s, std::string_view& rest) {
    s = trim(s);
    std::size_t end = 0;
    while (end < s.size() && !isSpace(s[end])) ++end;
    rest = trim(s.substr(end));
    return s.substr(0, end);
}

// The whole word must be a number: "2.5" passes, "2.5s" fails because characters are left over.
// `from_chars` does not accept a leading '+', so it is dropped first.
template <class T> bool parseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

} // namespace

bool Script::parse(std::string_view text, std::string_view source, Script& out, std::string& error) {
    out.actions.clear();
    int lineNo = 0;
    // Reads `lineNo` by reference, so the message names the line being parsed. Clearing the list
    // means a failed parse never leaves half a script behind.
    auto fail = [&](const std::string& what) {
        error = std::string(source) + ":" + std::to_string(lineNo) + ": " + what;
        out.actions.clear();
        return false;
    };
    while (!text.empty()) {
        ++lineNo;
        std::size_t nl = text.find('\n');
        // On a last line without a newline `nl` is npos, and `substr` then takes all that is left.
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        line = trim(stripComment(line));
        if (line.empty()) continue;

        std::string_view rest;
        std::string_view timeText = firstWord(line, rest);
        ScriptAction a;
        a.line = lineNo;
        // `from_chars` also reads "inf" and "nan", which would upset the sort by time, hence the
        // check for a finite value.
        if (!parseNumber(timeText, a.time) || !std::isfinite(a.time) || !(a.time >= 0.0))
            return fail("bad time '" + std::string(timeText) + "'");
        std::string_view args;
        std::string_view verb = firstWord(rest, args);
        if (verb.empty()) return fail("missing action after the time");
        if (verb == "OnMessage") {
            a.verb = ScriptAction::Verb::OnMessage;
        } else if (verb == "key") {
            a.verb = ScriptAction::Verb::Key;
        } else if (verb == "type") {
            a.verb = ScriptAction::Verb::Type;
        } else if (verb == "axis") {
            a.verb = ScriptAction::Verb::Axis;
        } else if (verb == "screenshot") {
            a.verb = ScriptAction::Verb::Screenshot;
        } else if (verb == "fill") {
            a.verb = ScriptAction::Verb::Fill;
        } else if (verb == "tap") {
            a.verb = ScriptAction::Verb::Tap;
        } else if (verb == "wait") {
            a.verb = ScriptAction::Verb::Wait;
        } else if (verb == "hold") {
            a.verb = ScriptAction::Verb::KeyDown;
        } else if (verb == "background") {
            a.verb = ScriptAction::Verb::Background;
        } else {
            return fail("unknown verb '" + std::string(verb) + "'");
        }
        if (a.verb == ScriptAction::Verb::Axis) {
            std::string_view valueText;
            std::string_view indexText = firstWord(args, valueText);
            if (!parseNumber(indexText, a.axis) || a.axis < 0 || a.axis >= Input::kAxisCount)
                return fail("axis index must be 0.." + std::to_string(Input::kAxisCount - 1));
            if (!parseNumber(valueText, a.value) || a.value < -1.0f || a.value > 1.0f)
                return fail("axis value must be a number in -1..1");
        } else if (a.verb == ScriptAction::Verb::Background) {
            // Written as a negated `>=` so that NaN, which fails every comparison, is turned down
            // too.
            if (!parseNumber(trim(args), a.value) || !(a.value >= 0.0f) || a.value > 3600.0f)
                return fail("background takes a number of seconds (0 to 3600)");
        } else if (a.verb == ScriptAction::Verb::Fill) {
            std::string_view value;
            std::string_view name = firstWord(args, value);
            if (name.empty()) return fail("fill needs a field name");
            a.text = std::string(name);
            a.argument = std::string(value);
        } else if (a.verb == ScriptAction::Verb::KeyDown) {
            // "hold <key name> <seconds>": the key name may have spaces, the duration is last.
            const std::size_t cut = args.find_last_of(" \t");
            if (cut == std::string_view::npos) return fail("hold needs a key name and a duration");
            double seconds = 0.0;
            // For "hold Left Shift 1.5" the cut falls before "1.5", leaving "Left Shift" as the
            // key name.
            if (!parseNumber(trim(args.substr(cut + 1)), seconds) || !(seconds >= 0.0))
                return fail("hold duration must be a number of seconds");
            a.text = std::string(trim(args.substr(0, cut)));
            if (a.text.empty()) return fail("hold needs a key name");
            // Copied before `a` is moved away, so both halves share key name and line number. "13
            // hold Up 1.5" gives a KeyDown at 13 and a KeyUp at 14.5.
            ScriptAction up = a;
            up.verb = ScriptAction::Verb::KeyUp;
            up.time = a.time + seconds;
            out.actions.push_back(std::move(a));
            out.actions.push_back(std::move(up));
            continue;
        } else {
            if (args.empty()) return fail(std::string(verb) + " needs an argument");
            a.text = std::string(args);
        }
        out.actions.push_back(std::move(a));
    }
    // Needed even when the file's lines are in order, since a hold's release is appended right
    // after its press: a KeyUp due at 14.5 must move behind a later line due at 14. The sort is
    // stable, so equal times keep file order.
    std::stable_sort(out.actions.begin(), out.actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    return true;
}

bool Script::load(const std::string& path, Script& out, std::string& error) {
    std::error_code ec;
    // The overloads taking an `error_code` report trouble through `ec` instead of throwing, so
    // failures here end in `error` and false.
    if (!std::filesystem::exists(path, ec)) {
        error = path + ": cannot open the script";
        return false;
    }
    // Not /dev/zero, a pipe or a directory: a script is a file of lines, and a long one is a mistake.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": not a script file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        error = path + ": a script file is at most " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the script";
        return false;
    }
    // One byte more than the limit is requested, so a file that grew after the size check is still
    // noticed: a full buffer means it is too long.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        error = path + ": a script file is at most " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    return parse(text, path, out, error);
}

namespace {
// Shared by all players and empty until a handler is installed, which is why callers test it
// before calling.
ScriptPlayer::UiActionFn& uiActions() {
    static ScriptPlayer::UiActionFn fn;
    return fn;
}
ScriptPlayer::BackgroundFn& backgroundAction() {
    static ScriptPlayer::BackgroundFn fn;
    return fn;
}
} // namespace

/// Which wait texts have appeared in the log, by line number (written by the log's listener,
/// which may run on any thread).
struct ScriptPlayer::WaitState {
    std::mutex mutex;
    std::vector<std::string> texts;
    // Runs parallel to `texts`: the number of the latest log line containing each text, or -1
    // while none has.
    std::vector<std::int64_t> lastSeen;
    std::int64_t lines = 0;
    /// Line count when the previous action was applied.
    std::int64_t mark = 0;
};

void ScriptPlayer::setUiActions(UiActionFn fn) {
    uiActions() = std::move(fn);
}

void ScriptPlayer::setBackgroundAction(BackgroundFn fn) {
    backgroundAction() = std::move(fn);
}

ScriptPlayer::ScriptPlayer(Script script)
    : script_(std::move(script)), waits_(std::make_shared<WaitState>()) {
    // Waits for the same text share one slot. The list of texts is complete before the listener is
    // added and does not change afterwards.
    for (const ScriptAction& a : script_.actions)
        if (a.verb == ScriptAction::Verb::Wait &&
            std::find(waits_->texts.begin(), waits_->texts.end(), a.text) == waits_->texts.end())
            waits_->texts.push_back(a.text);
    waits_->lastSeen.assign(waits_->texts.size(), -1);
    if (!waits_->texts.empty()) {
        // The listener holds its own reference to the state, not to the player, so the state lives
        // as long as the listener does.
        std::shared_ptr<WaitState> state = waits_;
        listener_ = addLogListener([state](LogLevel, std::string_view line) {
            std::lock_guard lock(state->mutex);
            // Counted before the search, so the first line is number 1 and beats the initial mark
            // of 0.
            ++state->lines;
            for (std::size_t i = 0; i < state->texts.size(); ++i)
                if (line.find(state->texts[i]) != std::string_view::npos) state->lastSeen[i] = state->lines;
        });
    }
}

ScriptPlayer::~ScriptPlayer() {
    // The id is still -1 when the script has no waits and no listener was added.
    if (listener_ >= 0) removeLogListener(listener_);
}

// Includes the delay from waits completed so far, so the result can grow during play; a wait still
// pending is not counted yet.
double ScriptPlayer::endTime() const {
    return script_.actions.empty() ? 0.0 : script_.actions.back().time + delay_;
}

void ScriptPlayer::applyUpTo(double time, Scene* scene, const ScreenshotFn& screenshot) {
    // Half a millisecond of slack: "2.5" is due in the frame that ends at 2.5 s.
    while (next_ < script_.actions.size() && script_.actions[next_].time + delay_ <= time + 5e-4) {
        const ScriptAction& a = script_.actions[next_];
        if (a.verb == ScriptAction::Verb::Wait) {
            bool seen = false;
            {
                std::lock_guard lock(waits_->mutex);
                // The search cannot miss, because the constructor collected the text of every
                // wait.
                const auto i =
                    std::find(waits_->texts.begin(), waits_->texts.end(), a.text) - waits_->texts.begin();
                seen = waits_->lastSeen[static_cast<std::size_t>(i)] > waits_->mark;
            }
            if (!seen) {
                // Remembers when the waiting began and leaves `next_` on this action, so the next
                // call tests it again.
                if (waitingSince_ < 0.0) waitingSince_ = time;
                return;
            }
            // Shifts all later actions by the time waited. A wait due at 12 and first tried then,
            // but met at 15.5, adds 3.5, so an action written for 13 runs at 16.5. Counting starts
            // no earlier than the due time, since the slack above can let the first try come
            // slightly before it. A wait met at its first try adds nothing.
            if (waitingSince_ >= 0.0)
                delay_ += std::max(0.0, time - std::max(waitingSince_, a.time + delay_));
            waitingSince_ = -1.0;
        }
        ++next_;
        {
            // The mark is set before the action runs, so log lines the action itself causes can
            // satisfy a following wait. The lock must be released before the switch: the action
            // may log, and the listener takes this same mutex.
            std::lock_guard lock(waits_->mutex);
            waits_->mark = waits_->lines;
        }
        switch (a.verb) {
        case ScriptAction::Verb::OnMessage:
            if (scene && scene->controller())
                scene->controller()->OnMessage(a.text);
            else
                debugLog("script line " + std::to_string(a.line) + ": no scene controller for OnMessage " +
                         a.text);
            break;
        case ScriptAction::Verb::Key:
            Input::tapKey(a.text);
            break;
        case ScriptAction::Verb::KeyDown:
            Input::pressKey(a.text);
            break;
        case ScriptAction::Verb::KeyUp:
            Input::releaseKey(a.text);
            break;
        case ScriptAction::Verb::Type:
            Input::submitLine(a.text);
            break;
        case ScriptAction::Verb::Axis:
            Input::setAxis(a.axis, a.value);
            break;
        case ScriptAction::Verb::Screenshot:
            if (screenshot)
                screenshot(a.text);
            else
                debugLog("script line " + std::to_string(a.line) + ": screenshot " + a.text +
                         " skipped (no window)");
            break;
        case ScriptAction::Verb::Fill:
        case ScriptAction::Verb::Tap: {
            // This reason is logged when there is no scene or no handler; a handler that fails can
            // replace it with its own.
            std::string why = "no interface";
            if (!scene || !uiActions() || !uiActions()(a, *scene, why))
                debugLog("script line " + std::to_string(a.line) + ": " + why);
            break;
        }
        // Nothing left to do: the wait was settled before the switch.
        case ScriptAction::Verb::Wait:
            break;
        case ScriptAction::Verb::Background:
            if (!backgroundAction() || !backgroundAction()(a.value))
                debugLog("script line " + std::to_string(a.line) + ": background skipped (no window)");
            break;
        }
    }
}

} // namespace engine

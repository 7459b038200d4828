#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

/// One action of a play script, due at a simulated time in seconds.
struct ScriptAction {
    /// KeyDown and KeyUp come in pairs from one "hold" line.
    enum class Verb { OnMessage, Key, Type, Axis, Screenshot, Fill, Tap, Wait, KeyDown, KeyUp, Background };
    double time = 0.0;
    Verb verb = Verb::OnMessage;
    /// Message text, key name, typed text, screenshot file, widget name (fill, tap) or the text of
    /// the log line to wait for.
    std::string text;
    /// The text a `fill` puts into its field.
    std::string argument;
    int axis = 0;
    /// Axis value; the seconds of `background`.
    float value = 0.0f;
    /// 1-based line in the script file.
    int line = 0;
};

/// A script that drives a scene as a player would, one action per line:
///
///     2.5 OnMessage practise_easy   # a UI message to the scene's controller
///     3   key space                 # a key stroke, by SDL key name
///     4   type .CT 12               # a line of text entered and submitted
///     5   axis 0 -0.5               # stick axis 0..3 (right x, right y, left x, left y) to -1..1
///     9   screenshot shot.png       # a PNG of this frame (window runs only)
///     10  fill InputFieldName pilot # the named input field's text becomes "pilot" (may be empty)
///     11  tap LoginButton           # a tap at the centre of the named widget, through the hit test
///     12  wait LoadNextScene        # later actions wait until a log line containing the text has
///                                   # appeared since the previous action (their times move on by
///                                   # the time waited), so a real server's answer comes first
///     13  hold Up 1.5               # a key held down for 1.5 s (key name, then seconds)
///     14  background 10             # the app goes to the background for 10 s of wall-clock
///                                   # time, as a phone sends it (window runs only)
///
/// '#' at the start of a line or after white space starts a comment; blank lines are ignored.
/// Actions run in time order (lines with equal times in file order).
struct Script {
    std::vector<ScriptAction> actions;

    /// Parses `text`; on failure returns false and sets `error` to "<source>:<line>: <what>"
    /// (an unknown verb, a bad time, a missing argument, an axis out of range).
    static bool parse(std::string_view text, std::string_view source, Script& out, std::string& error);
    /// Reads and parses a file; a missing file is an error too.
    static bool load(const std::string& path, Script& out, std::string& error);
    /// The longest script file load() reads.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
};

/// Plays a Script into Input and the current scene's controller as simulated time passes.
class ScriptPlayer {
public:
    using ScreenshotFn = std::function<void(const std::string& file)>;
    /// Carries out `fill` and `tap` on the scene's interface (the UI layer installs it); returns
    /// false with a reason when the named widget is missing.
    using UiActionFn = std::function<bool(const ScriptAction& action, Scene& scene, std::string& why)>;
    static void setUiActions(UiActionFn fn);
    /// Sends the app to the background for that many seconds (the window front end installs it).
    using BackgroundFn = std::function<bool(double seconds)>;
    static void setBackgroundAction(BackgroundFn fn);

    explicit ScriptPlayer(Script script);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    /// Applies every action due at or before `time` (seconds) that has not run yet. OnMessage goes
    /// to `scene`'s controller (a debug line when there is none); key strokes and typed lines go
    /// to Input; screenshots to `screenshot`, or a debug line when it is null.
    void applyUpTo(double time, Scene* scene, const ScreenshotFn& screenshot);
    bool finished() const { return next_ >= script_.actions.size(); }
    /// Time of the last action (0 for an empty script).
    double endTime() const;

    /// True while a `wait` holds the later actions back.
    bool waiting() const { return waitingSince_ >= 0.0; }

private:
    struct WaitState;
    Script script_;
    std::size_t next_ = 0;
    /// Seconds the actions have been held back by waits so far.
    double delay_ = 0.0;
    double waitingSince_ = -1.0;
    std::shared_ptr<WaitState> waits_;
    int listener_ = -1;
};

} // namespace engine

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

/// One action of a play script, due at a simulated time in seconds.
struct ScriptAction {
    enum class Verb { OnMessage, Key, Type, Axis, Screenshot };
    double time = 0.0;
    Verb verb = Verb::OnMessage;
    /// Message text, key name, typed text or screenshot file.
    std::string text;
    int axis = 0;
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

    explicit ScriptPlayer(Script script) : script_(std::move(script)) {}

    /// Applies every action due at or before `time` (seconds) that has not run yet. OnMessage goes
    /// to `scene`'s controller (a debug line when there is none); key strokes and typed lines go
    /// to Input; screenshots to `screenshot`, or a debug line when it is null.
    void applyUpTo(double time, Scene* scene, const ScreenshotFn& screenshot);
    bool finished() const { return next_ >= script_.actions.size(); }
    /// Time of the last action (0 for an empty script).
    double endTime() const;

private:
    Script script_;
    std::size_t next_ = 0;
};

} // namespace engine

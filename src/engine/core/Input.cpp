/*
 * Holds keyboard, mouse, touch, axis and text state in one shared object that the feeding calls
 * write and the reading calls query. Keys and buttons carry a level (down) plus edges (pressed,
 * released) that are raised only when the level changes. Input::endFrame wipes the edges, scroll,
 * text and touch events, while axes, mouse position and held levels persist until fed again. The
 * order per frame is therefore feed, read, then endFrame. Nothing here takes a lock.
 */
#include "engine/core/Input.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "engine/core/Time.hpp"

namespace engine {

namespace {
// `tapped` marks a key that endFrame has to lift by itself. It is set only while `down` is true,
// which is why quiet() need not look at it.
struct KeyState {
    bool down = false;
    bool pressed = false;
    bool released = false;
    bool tapped = false;
};

struct ButtonState {
    bool down = false;
    bool pressed = false;
    bool released = false;
};

struct InputState {
    // Keyed by lower-cased name. The transparent comparator lets findKey search with a string_view
    // instead of building a string. Entries stay after a release, until reset.
    std::map<std::string, KeyState, std::less<>> keys;
    std::array<float, Input::kAxisCount> axes{};
    std::vector<std::string> lines;
    // Submission frame of the line at the same index in `lines`; whatever adds to or removes from
    // one vector must do the same to the other.
    std::vector<std::int64_t> lineFrames;
    std::string text;
    Vec2 mouse{0.0f};
    std::array<ButtonState, Input::kMouseButtons> buttons{};
    Vec2 scroll{0.0f};
    Vec3 acceleration{0.0f, -1.0f, 0.0f};
    std::vector<Input::TouchEvent> touchEvents;
    std::vector<std::int64_t> fingersDown;
};

InputState& input() {
    static InputState s;
    return s;
}

std::string keyName(std::string_view name) {
    std::string k(name);
    for (char& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return k;
}

const KeyState* findKey(std::string_view name) {
    auto& keys = input().keys;
    // Asked every frame for many keys, mostly with none ever pressed: no copy of the name then.
    if (keys.empty()) return nullptr;
    char lower[32];
    // A name of exactly 32 characters still fits, since the view carries its length and needs no
    // terminator. Longer names take the allocating route through keyName.
    if (name.size() > sizeof lower) {
        auto it = keys.find(keyName(name));
        return it == keys.end() ? nullptr : &it->second;
    }
    for (std::size_t i = 0; i < name.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    auto it = keys.find(std::string_view(lower, name.size()));
    return it == keys.end() ? nullptr : &it->second;
}

const ButtonState* findButton(int b) {
    if (b < 0 || b >= Input::kMouseButtons) return nullptr;
    return &input().buttons[static_cast<std::size_t>(b)];
}
} // namespace

bool Input::getKey(std::string_view name) {
    const KeyState* k = findKey(name);
    return k && k->down;
}
bool Input::getKeyDown(std::string_view name) {
    const KeyState* k = findKey(name);
    return k && k->pressed;
}
bool Input::getKeyUp(std::string_view name) {
    const KeyState* k = findKey(name);
    return k && k->released;
}
bool Input::anyKeyDown() {
    for (auto& [name, k] : input().keys)
        if (k.pressed) return true;
    return false;
}

bool Input::quiet() {
    const InputState& s = input();
    for (const auto& [name, k] : s.keys)
        if (k.down || k.pressed || k.released) return false;
    for (const ButtonState& b : s.buttons)
        if (b.down || b.pressed || b.released) return false;
    for (float a : s.axes)
        if (a != 0.0f) return false;
    // A finger resting still sends no events, yet keeps this false through fingersDown.
    // Acceleration is not considered.
    return s.text.empty() && s.lines.empty() && s.scroll == Vec2(0.0f) && s.touchEvents.empty() &&
           s.fingersDown.empty();
}

const std::vector<Input::TouchEvent>& Input::touchEvents() {
    return input().touchEvents;
}

int Input::touchCount() {
    return static_cast<int>(input().fingersDown.size());
}

// Filters events so that a reader sees each finger go down before it moves or lifts; what is
// dropped here never reaches touchEvents. An Up removes the id at once, so touchCount already
// excludes that finger while its Up event is being read.
void Input::addTouch(TouchEvent event) {
    InputState& s = input();
    auto it = std::find(s.fingersDown.begin(), s.fingersDown.end(), event.finger);
    if (event.phase == TouchEvent::Phase::Down) {
        if (it != s.fingersDown.end()) return; // a finger cannot go down twice
        s.fingersDown.push_back(event.finger);
    } else {
        if (it == s.fingersDown.end()) return; // moves and lifts of a finger never seen going down
        if (event.phase == TouchEvent::Phase::Up) s.fingersDown.erase(it);
    }
    s.touchEvents.push_back(event);
}

float Input::axis(int index) {
    if (index < 0 || index >= kAxisCount) return 0.0f;
    return input().axes[static_cast<std::size_t>(index)];
}

const std::vector<std::string>& Input::typedLines() {
    return input().lines;
}

// Shrinks the very vector that typedLines returns by reference, so a loop over typedLines must not
// call this.
std::optional<std::string> Input::takeTypedLine() {
    auto& s = input();
    if (s.lines.empty()) return std::nullopt;
    std::string line = std::move(s.lines.front());
    s.lines.erase(s.lines.begin());
    s.lineFrames.erase(s.lineFrames.begin());
    return line;
}

const std::string& Input::inputString() {
    return input().text;
}
Vec2 Input::mousePosition() {
    return input().mouse;
}
bool Input::getMouseButton(int b) {
    const ButtonState* s = findButton(b);
    return s && s->down;
}
bool Input::getMouseButtonDown(int b) {
    const ButtonState* s = findButton(b);
    return s && s->pressed;
}
bool Input::getMouseButtonUp(int b) {
    const ButtonState* s = findButton(b);
    return s && s->released;
}
Vec2 Input::mouseScrollDelta() {
    return input().scroll;
}
Vec3 Input::acceleration() {
    return input().acceleration;
}

void Input::pressKey(std::string_view name) {
    KeyState& k = input().keys[keyName(name)];
    // Repeated presses of a held key raise no second edge. Clearing `tapped` below turns a pending
    // tap into a lasting hold.
    if (!k.down) k.pressed = true;
    k.down = true;
    k.tapped = false;
}

void Input::releaseKey(std::string_view name) {
    KeyState& k = input().keys[keyName(name)];
    // A press and a release fed before the same frame leave both edges set with `down` false, so
    // getKeyDown still reports a very short stroke.
    if (k.down) k.released = true;
    k.down = false;
    k.tapped = false;
}

void Input::tapKey(std::string_view name) {
    pressKey(name);
    // Must follow pressKey, which clears the flag. If the key was already held, the tap gives no
    // new pressed edge but still lifts the key at the end of the frame.
    input().keys[keyName(name)].tapped = true;
}

void Input::setAxis(int index, float value) {
    if (index < 0 || index >= kAxisCount) return;
    input().axes[static_cast<std::size_t>(index)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::submitLine(std::string text) {
    input().lines.push_back(std::move(text));
    input().lineFrames.push_back(Time::frameCount());
}

void Input::addInputText(std::string_view text) {
    input().text += text;
}
void Input::setMousePosition(Vec2 pixels) {
    input().mouse = pixels;
}

void Input::setMouseButton(int b, bool down) {
    if (b < 0 || b >= kMouseButtons) return;
    ButtonState& s = input().buttons[static_cast<std::size_t>(b)];
    // Compares with the stored level before line `down` is overwritten, so repeating the same
    // state raises no edge.
    if (down && !s.down) s.pressed = true;
    if (!down && s.down) s.released = true;
    s.down = down;
}

void Input::addMouseScroll(Vec2 delta) {
    input().scroll += delta;
}
void Input::setAcceleration(Vec3 g) {
    input().acceleration = g;
}

void Input::endFrame() {
    InputState& s = input();
    for (auto& [name, k] : s.keys) {
        k.pressed = false;
        k.released = false;
        // The old edges are cleared first, so this release survives into the next frame: a tap
        // reads as down and pressed in one frame, then as released in the following one.
        if (k.tapped) {
            k.tapped = false;
            k.down = false;
            k.released = true;
        }
    }
    for (auto& b : s.buttons) b.pressed = b.released = false;
    s.scroll = Vec2(0.0f);
    s.text.clear();
    s.touchEvents.clear();
    // A line stays for the whole frame after the one it was submitted in.
    std::int64_t frame = Time::frameCount();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        // A line stamped 7 is kept when the frame count is 7 and dropped when it is 8. Kept
        // entries move forward over dropped ones, preserving their order.
        if (s.lineFrames[i] >= frame) {
            s.lines[keep] = std::move(s.lines[i]);
            s.lineFrames[keep] = s.lineFrames[i];
            ++keep;
        }
    }
    s.lines.resize(keep);
    s.lineFrames.resize(keep);
}

void Input::reset() {
    input() = InputState{};
}

} // namespace engine

/*
 * Flattens a scene's canvases into lists of widgets in draw order, and uses them to paint, to find
 * what lies under a pointer and to find the focused input field. An update sizes the canvases,
 * polls the sticks, then feeds mouse and touches through pointerDown(), pointerMove() and
 * pointerUp() before any text. A press captures its widget under the pointer's id, and later drags
 * and the release go to that widget wherever the pointer is. A press or release drops the cached
 * list, since handlers may change the screen.
 */
#include "engine/ui/UiSystem.hpp"

#include "engine/core/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiCanvasRegistry.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiMask.hpp"
#include "engine/ui/UiPainter.hpp"
#include "engine/ui/UiWidget.hpp"
#include "engine/ui/VirtualStick.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Lists a parent's widgets before its children's, so later items lie on top. An inactive object
// hides its whole subtree. `clip` is a copy, so a mask narrows it for its descendants but not for
// its siblings.
void collect(GameObject& object, UiCanvas* canvas, std::optional<UiBox> clip,
             const std::vector<UiCanvas*>& nested, std::vector<UiSystem::Item>& out) {
    if (!object.activeSelf()) return;
    // Widgets count only on an object with a rectangle.
    if (UiRect* rect = object.getComponent<UiRect>()) {
        bool masks = false;
        for (const auto& c : object.components()) {
            if (c.get() == rect) continue;
            auto* w = dynamic_cast<UiWidget*>(c.get());
            if (!w || !w->enabled()) continue;
            if (w->isMask())
                masks = true;
            else
                out.push_back({w, rect, canvas, clip});
        }
        // Done after the loop, so widgets on the mask's own object keep the outer clip whatever
        // the component order.
        if (masks) {
            const UiBox box = rect->box();
            clip = clip ? clip->intersect(box) : box;
        }
    }
    for (Transform* child : object.transform().children()) {
        GameObject& o = child->gameObject();
        // A nested canvas draws as a canvas of its own, in its own order.
        if (std::any_of(nested.begin(), nested.end(),
                        [&](const UiCanvas* c) { return &c->gameObject() == &o; }))
            continue;
        collect(o, canvas, clip, nested, out);
    }
}

/// Every canvas of the scene that could sit inside another one's tree (awake, active or not).
std::vector<UiCanvas*> allCanvases(const Scene& scene) {
    const auto* registry = scene.findService<UiCanvasRegistry>();
    return registry ? registry->all() : std::vector<UiCanvas*>{};
}

std::vector<UiCanvas*> canvasesInOrder(Scene& scene) {
    return UiCanvasRegistry::drawOrderIn(scene);
}

bool insideClip(const UiSystem::Item& item, Vec2 p) {
    return !item.clip || item.clip->contains(p);
}

GameObject* parentOf(GameObject& o) {
    Transform* p = o.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

} // namespace

UiSystem& UiSystem::main() {
    static UiSystem system;
    return system;
}

void UiSystem::updateOncePerFrame(Scene& scene) {
    const std::int64_t frame = Time::frameCount();
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    update(scene);
}

void UiSystem::setScreenSize(Vec2 pixels) {
    // At least one pixel a side keeps the scale above zero, since relayout() divides by it.
    screen_ = glm::max(pixels, Vec2(1.0f));
    relayout();
}

void UiSystem::setScreenInsets(Vec4 pixels) {
    insets_ = glm::max(pixels, Vec4(0.0f));
    relayout();
}

void UiSystem::relayout() {
    const Vec2 ref = UiCanvas::kReferenceSize;
    // Insets that would leave less than a tenth of the screen are not believed.
    Vec4 insets = insets_;
    // The insets are left, bottom, right and top in x, y, z and w. Each axis is judged alone, so a
    // bad pair does not discard the other.
    if (insets.x + insets.z > screen_.x * 0.9f) insets.x = insets.z = 0.0f;
    if (insets.y + insets.w > screen_.y * 0.9f) insets.y = insets.w = 0.0f;
    const Vec2 usable(screen_.x - insets.x - insets.z, screen_.y - insets.y - insets.w);
    // The smaller ratio fits the whole reference canvas into the usable area. A 2400x1080 screen
    // without insets gives min(1.875, 1.5) = 1.5 and a canvas of 1600x720.
    scale_ = std::min(usable.x / ref.x, usable.y / ref.y);
    const Vec2 canvas = screen_ / scale_;
    safe_ = {Vec2(insets.x, insets.y) / scale_, canvas - Vec2(insets.z, insets.w) / scale_};
    // Phones wider than 16:9 round their corners: keep edge elements a little way in, without
    // ever squeezing the reference canvas.
    const float spare = (safe_.size().x - ref.x) * 0.5f;
    if (spare > 0.0f) {
        // On that 1600 wide canvas the spare is (1600 - 1280) / 2 = 160 a side, the most the
        // margin can take.
        const float margin = std::min(kWideEdgeMargin, spare);
        safe_.min.x += margin;
        safe_.max.x -= margin;
    }
}

void UiSystem::setPixelDensity(float dpi) {
    dpi_ = dpi > 1.0f ? dpi : 96.0f;
}

float UiSystem::textPixels(float fontSize) const {
    // The minimum is a physical size in units of 1/160 inch, so it takes twice the pixels at 320
    // dpi as at 160. It wins when the canvas scale would make text smaller.
    return std::max(fontSize * scale_, kMinTextDp * dpi_ / 160.0f);
}

std::vector<UiSystem::Item> UiSystem::items(Scene& scene) {
    std::vector<Item> out;
    const std::vector<UiCanvas*> nested = allCanvases(scene);
    for (UiCanvas* canvas : canvasesInOrder(scene))
        collect(canvas->gameObject(), canvas, std::nullopt, nested, out);
    return out;
}

const std::vector<UiSystem::Item>& UiSystem::listFor(Scene& scene) const {
    // While the flag is false each call rebuilds and overwrites cache_, so a reference from an
    // earlier call sees the new contents.
    if (!cacheValid_) cache_ = items(scene);
    return cache_;
}

// Returns the entry of `list` that should get the press, or null. `blocked` separates a point
// covered by something without a handler from empty space.
const UiSystem::Item* UiSystem::hit(const std::vector<Item>& list, Vec2 p, bool& blocked) const {
    blocked = false;
    // Open overlays (a dropdown's list) lie above everything.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->widget->overlayContains(p)) {
            blocked = true;
            return &*it;
        }
    // Walks from the topmost item down. The first blocking item under the point decides, and
    // nothing beneath it is tried.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->widget->blocksPointer() || !insideClip(*it, p) || !it->rect->contains(p)) continue;
        blocked = true;
        // The press goes to the nearest handler on this object or up its chain (a caption's button).
        for (GameObject* o = &it->widget->gameObject(); o; o = parentOf(*o)) {
            for (const auto& c : o->components()) {
                auto* w = dynamic_cast<UiWidget*>(c.get());
                if (!w || !w->enabled() || !w->handlesPointer()) continue;
                for (const Item& candidate : list)
                    if (candidate.widget == w) return &candidate;
            }
            if (o == &it->canvas->gameObject()) break;
        }
        return nullptr;
    }
    return nullptr;
}

UiWidget* UiSystem::widgetAt(Scene& scene, Vec2 canvas) const {
    bool blocked = false;
    const Item* item = hit(listFor(scene), canvas, blocked);
    return item ? item->widget : nullptr;
}

bool UiSystem::blocksAt(Scene& scene, Vec2 canvas) const {
    bool blocked = false;
    hit(listFor(scene), canvas, blocked);
    return blocked;
}

UiWidget* UiSystem::capturedBy(int id) const {
    auto it = captures_.find(id);
    return it == captures_.end() ? nullptr : it->second.widget.get();
}

bool UiSystem::pointerDown(Scene& scene, int id, Vec2 canvas) {
    // A copy, because `target` points into it and a handler that asks for the list again would
    // overwrite cache_.
    const std::vector<Item> list = listFor(scene);
    // What a press does may show, hide or add elements.
    cacheValid_ = false;
    bool blocked = false;
    const Item* target = hit(list, canvas, blocked);
    // Runs before the target's own press, and also when the press hits nothing.
    for (const Item& item : list)
        if (!target || item.widget != target->widget) item.widget->onPointerDownElsewhere();
    if (!target) return blocked;
    Capture capture{Ref<UiWidget>(target->widget), canvas, canvas};
    // A second finger on a widget that holds one already: the start of a pinch.
    for (const auto& [other, held] : captures_)
        if (other != id && held.widget.get() == target->widget && held.pinchPartner < 0 &&
            glm::distance(held.current, canvas) > 1.0f) {
            // The starting distance becomes the divisor in pointerMove(), and the test above keeps
            // it greater than 1.
            capture.pinchBase = glm::distance(held.current, canvas);
            capture.pinchPartner = other;
            break;
        }
    // Stored before the handler runs, so capturedBy() already answers for this id inside it.
    captures_[id] = capture;
    target->widget->onPointerDown({id, canvas, canvas});
    return true;
}

void UiSystem::pointerMove(Scene& scene, int id, Vec2 canvas) {
    auto it = captures_.find(id);
    if (it != captures_.end()) {
        it->second.current = canvas;
        if (UiWidget* w = it->second.widget.get()) {
            w->onPointerDrag({id, canvas, it->second.press});
            // Either finger of a pinch moving changes the pair's distance.
            for (const auto& [second, c] : captures_) {
                // Only the second finger's capture holds a base distance, so the pair is found by
                // that finger's id or by its partner's.
                if (c.pinchBase <= 0.0f || c.widget.get() != w || (second != id && c.pinchPartner != id))
                    continue;
                auto first = captures_.find(c.pinchPartner);
                if (first == captures_.end()) continue;
                // Fingers 200 apart at the start and 300 apart now give 1.5. The ratio is against
                // the start of the pinch, not the previous move.
                w->onPinch(glm::distance(first->second.current, c.current) / c.pinchBase);
            }
        } else {
            captures_.erase(it);
        }
    }
    if (id != 0) return;
    // Only the mouse hovers.
    UiWidget* over = widgetAt(scene, canvas);
    if (over == hovered_.get()) return;
    if (UiWidget* old = hovered_.get()) old->onPointerExit();
    hovered_ = over;
    if (over) over->onPointerEnter();
}

void UiSystem::pointerUp(Scene& scene, int id, Vec2 canvas) {
    auto it = captures_.find(id);
    if (it == captures_.end()) return;
    // Copied and erased first, so the id is already free while onPointerUp() runs.
    const Capture capture = it->second;
    captures_.erase(it);
    // A pinch ends with either of its fingers.
    for (auto& [other, c] : captures_)
        if (c.pinchPartner == id) {
            c.pinchPartner = -1;
            c.pinchBase = 0.0f;
        }
    cacheValid_ = false;
    UiWidget* w = capture.widget.get();
    if (!w) return;
    const UiRect* r = w->rect();
    // Tells a release on the widget from one dragged off it. A widget hidden during the press
    // counts as outside.
    const bool inside = w->visible() && r && (r->contains(canvas) || w->overlayContains(canvas));
    w->onPointerUp({id, canvas, capture.press}, inside);
}

void UiSystem::tapAt(Scene& scene, Vec2 canvas, int id) {
    pointerDown(scene, id, canvas);
    pointerUp(scene, id, canvas);
}

void UiSystem::tap(Scene& scene, const UiWidget& widget, int id) {
    // The press is aimed at the box's centre and hit tested there, so a widget lying over that
    // point receives it instead.
    if (const UiRect* r = widget.rect()) tapAt(scene, r->box().center(), id);
}

UiInputField* UiSystem::focusedField(Scene& scene) const {
    for (const Item& item : listFor(scene))
        if (auto* f = item.widget->asInputField(); f && f->isFocused()) return f;
    return nullptr;
}

void UiSystem::typeText(Scene& scene, std::string_view utf8) {
    if (UiInputField* f = focusedField(scene)) f->typeText(utf8);
}

void UiSystem::pressBackspace(Scene& scene) {
    if (UiInputField* f = focusedField(scene)) f->backspace();
}

void UiSystem::pressEnter(Scene& scene) {
    if (UiInputField* f = focusedField(scene)) f->submit();
}

void UiSystem::update(Scene& scene) {
    const Vec2 size = canvasSize();
    // Sizes are set before the list is built, because mask clips are computed from the canvas
    // boxes.
    for (UiCanvas* c : UiCanvasRegistry::activeIn(scene)) {
        c->setSize(size);
        c->setSafeBox(safe_);
    }
    // Without a window, a frame with no input at all after another one has nothing to do: the
    // sticks read what they read last frame, and there is no pointer to hover.
    const bool quiet = readInput && captures_.empty() && !mouseWasDown_ && Input::quiet() &&
                       Input::mousePosition() == lastMouse_ && Application::headless();
    // A stick still easing back from a released key needs its polls until it rests.
    const bool skip = quiet && lastFrameQuiet_ && !sticksSettling_;
    lastFrameQuiet_ = quiet;
    lastMouse_ = Input::mousePosition();
    if (skip) return;
    // One list serves the whole update unless a press or release changes the screen.
    cacheValid_ = false;
    listFor(scene);
    cacheValid_ = true;
    // The destructor covers every return below, so the list's plain pointers are not reused by a
    // later call.
    struct EndOfUpdate {
        bool& valid;
        ~EndOfUpdate() { valid = false; }
    } endOfUpdate{cacheValid_};

    bool settling = false;
    for (const Item& item : cache_)
        if (auto* stick = item.widget->asStick()) {
            stick->pollHardware();
            settling = settling || stick->settling();
        }
    sticksSettling_ = settling;
    // With readInput off the sticks are still polled, but pointers and text come only from direct
    // calls such as tapAt() and typeText().
    if (!readInput) return;

    const Vec2 mouse = screenToCanvas(Input::mousePosition());
    const bool down = Input::getMouseButton(0);
    // The order matters: a press is followed by a drag at the same point in the same frame, and
    // the last drag arrives before the release ends the capture.
    if (down && !mouseWasDown_) pointerDown(scene, 0, mouse);
    pointerMove(scene, 0, mouse);
    if (!down && mouseWasDown_) pointerUp(scene, 0, mouse);
    mouseWasDown_ = down;
    readTouches(scene);

    // Text follows the pointers, so it goes to whichever field has the focus after this frame's
    // presses.
    if (!Input::inputString().empty()) typeText(scene, Input::inputString());
    if (Input::getKeyDown("Backspace")) pressBackspace(scene);
    if (Input::getKeyDown("Return") || Input::getKeyDown("Keypad Enter")) pressEnter(scene);

    // A whole submitted line goes to the focused field, or else the first one on screen.
    UiInputField* field = focusedField(scene);
    if (!field)
        for (const Item& item : listFor(scene))
            if (auto* f = item.widget->asInputField(); f && f->interactable) {
                field = f;
                break;
            }
    // Leaving here takes no typed line from Input.
    if (!field) return;
    while (auto line = Input::takeTypedLine()) {
        field->setText(*line);
        field->submit();
    }
}

void UiSystem::readTouches(Scene& scene) {
    for (const Input::TouchEvent& t : Input::touchEvents()) {
        const Vec2 at = screenToCanvas(t.position);
        auto it = fingers_.find(t.finger);
        if (t.phase == Input::TouchEvent::Phase::Down) {
            // A repeated Down for a finger already held is ignored, so it keeps its id and
            // capture.
            if (it != fingers_.end()) continue;
            // The lowest free pointer id from 1 up: ids stay small and are reused.
            int id = 1;
            while (
                std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
                ++id;
            fingers_[t.finger] = id;
            pointerDown(scene, id, at);
        } else if (it != fingers_.end()) {
            const int id = it->second;
            if (t.phase == Input::TouchEvent::Phase::Move) {
                pointerMove(scene, id, at);
            } else {
                // Each phase other than Down and Move ends the press.
                pointerUp(scene, id, at);
                fingers_.erase(it);
            }
        }
    }
}

void UiSystem::paint(Scene& scene, UiPainter& painter) const {
    auto paintItem = [&](const Item& item, bool overlay) {
        if (item.clip) painter.pushClip(*item.clip);
        if (overlay)
            item.widget->paintOverlay(painter, *item.rect);
        else
            item.widget->paint(painter, *item.rect);
        if (item.clip) painter.popClip();
    };
    // Painting collects afresh for each canvas and leaves the cache alone, because overlays and
    // lines must be drawn before the next canvas begins.
    std::vector<Item> list;
    const std::vector<UiCanvas*> nested = allCanvases(scene);
    for (UiCanvas* canvas : canvasesInOrder(scene)) {
        list.clear();
        collect(canvas->gameObject(), canvas, std::nullopt, nested, list);
        // Overlays wait until all of the canvas's widgets are drawn, so a later sibling cannot
        // cover an open list.
        for (const Item& item : list) paintItem(item, false);
        for (const Item& item : list) paintItem(item, true);
        for (const UiLine& line : canvas->lines()) {
            if (!line.active || line.points.size() < 2) continue;
            const UiRect* mask = line.mask.get();
            if (mask) painter.pushClip(mask->box());
            // Separate segments take the points two at a time: five points give two segments and
            // the last point is left out.
            if (line.continuous)
                painter.polyline(line.points, line.color, line.width);
            else
                for (std::size_t k = 0; k + 1 < line.points.size(); k += 2)
                    painter.line(line.points[k], line.points[k + 1], line.color, line.width);
            if (mask) painter.popClip();
        }
    }
}

} // namespace engine

/*
 * Runs a local advert panel behind the advert service interface. Initialize(), Load() and Show()
 * never call a listener themselves: they append a bound call to due_, and the next update()
 * delivers the queue in order. The order matters, because a load needs the process-wide flag and a
 * show uses up the load before it. During a show, update() also counts left_ down and reports
 * completion straight to viewer_. Listeners are raw pointers, so one that goes away earlier has to
 * be withdrawn with forget().
 */
#include "scenes/menu/VkDesktopAdvertPanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/UiText.hpp"

#include <cmath>

void VkDesktopAdvertPanel::awake() {
    if (panel) panel->setActive(false);
}

void VkDesktopAdvertPanel::onDestroy() {
    due_.clear();
    viewer_ = nullptr;
}

std::string VkDesktopAdvertPanel::countdownLine(float secondsLeft) {
    // Rounds up and clamps at zero: 4.2 reads "5 seconds", 0.3 reads "1 second", and an overshoot
    // of -0.1 reads "0 seconds".
    const int s = static_cast<int>(std::ceil(std::max(secondsLeft, 0.0f)));
    return "Back to the hangar in " + std::to_string(s) + (s == 1 ? " second" : " seconds");
}

void VkDesktopAdvertPanel::Initialize(const std::string& gameId, bool testMode, VkAdvertListener* listener) {
    engine::debugLog("adverts: the desktop's own panel for " + gameId + (testMode ? " (test mode)" : ""));
    initializedInProcess = true;
    if (listener) due_.push_back({listener, [](VkAdvertListener& l) { l.OnInitializationComplete(); }});
}

void VkDesktopAdvertPanel::Load(const std::string& placementId, VkAdvertListener* listener) {
    if (!listener) return;
    if (!initializedInProcess) {
        due_.push_back({listener, [placementId](VkAdvertListener& l) {
                            l.OnAdFailedToLoad(placementId, "NOT_INITIALIZED",
                                               "the service is not initialised");
                        }});
        return;
    }
    loaded_ = true;
    due_.push_back({listener, [placementId](VkAdvertListener& l) { l.OnAdLoaded(placementId); }});
}

void VkDesktopAdvertPanel::Show(const std::string& placementId, VkAdvertListener* listener) {
    if (!listener) return;
    if (showing_ || !loaded_) {
        const std::string why = showing_ ? "another advert is showing" : "no advert is loaded";
        due_.push_back({listener, [placementId, why](VkAdvertListener& l) {
                            l.OnShowFailure(placementId, "NOT_READY", why);
                        }});
        return;
    }
    // One load pays for one show, so the next Show() is refused until Load() has run again.
    loaded_ = false;
    showing_ = true;
    left_ = showSeconds;
    placement_ = placementId;
    viewer_ = listener;
    if (panel) panel->setActive(true);
    if (countdownText) countdownText->setText(countdownLine(left_));
    due_.push_back({listener, [placementId](VkAdvertListener& l) { l.OnShowStart(placementId); }});
}

void VkDesktopAdvertPanel::forget(VkAdvertListener* listener) {
    std::erase_if(due_, [listener](const Pending& p) { return p.listener == listener; });
    // The countdown carries on without a viewer; the panel still closes, but completion is
    // reported to nobody.
    if (viewer_ == listener) viewer_ = nullptr;
}

void VkDesktopAdvertPanel::update() {
    // Callbacks of the last frame run now, outside the calls that queued them.
    std::deque<Pending> now;
    // Swapping first means a callback that calls Load() or Show() queues for the next frame and
    // does not alter the deque being walked.
    now.swap(due_);
    for (Pending& p : now) p.call(*p.listener);
    if (!showing_) return;
    left_ -= engine::Time::deltaTime();
    if (countdownText) countdownText->setText(countdownLine(left_));
    if (left_ > 0.0f) return;
    showing_ = false;
    if (panel) panel->setActive(false);
    // State is cleared before the call, so a listener may start another show from inside
    // OnShowComplete without being refused or losing its viewer_.
    VkAdvertListener* viewer = viewer_;
    viewer_ = nullptr;
    if (viewer) viewer->OnShowComplete(placement_, VkAdvertListener::ShowCompletion::COMPLETED);
}

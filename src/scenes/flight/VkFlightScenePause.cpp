// The pause of offline flights: game time stops (no physics steps, no timed waits) while the
// player asked for it or a dialog waits for an answer. Online flights share the sky with other
// players and cannot stop it.
#include "engine/core/Time.hpp"
#include "engine/ui/UiText.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"

namespace {
const char* const PAUSED_TEXT = "PAUSED - press P (gamepad Back) to fly on";
}

void VkFlightSceneControllerBase::togglePause() {
    if (!canPause()) {
        Log("Online flights cannot pause");
        return;
    }
    if (exiting) return;
    pausedByPlayer_ = !pausedByPlayer_;
    Log(pausedByPlayer_ ? "PAUSED" : "RESUMED");
    applyPause();
}

void VkFlightSceneControllerBase::applyPause() {
    const bool want = canPause() && !exiting && (pausedByPlayer_ || pausedByDialog_);
    if (want == pausedApplied_) return;
    pausedApplied_ = want;
    engine::Time::setTimeScale(want ? 0.0f : 1.0f);
    if (gamePlayInfoTextRows) gamePlayInfoTextRows->setText(want && pausedByPlayer_ ? PAUSED_TEXT : "");
}

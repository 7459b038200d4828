#pragma once

namespace engine {

/// Lets play scripts `fill` a named input field and `tap` a named widget (through the hit test, as a
/// player's finger would, so a covered button is not reached). Call once at start-up.
void installUiScriptActions();

} // namespace engine

#pragma once

namespace app {

/// The scene a run starts in when --scene is not given.
inline constexpr const char* kDefaultScene = "IntroScene";

} // namespace app

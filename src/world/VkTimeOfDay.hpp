#pragma once

/// The scene's clock of the time of day, as the environment controller offers it: set it to today
/// plus `t` minutes (the server's GAME_TIME) or plus `t` hours (the `.CT x` command).
class VkTimeOfDay {
public:
    virtual ~VkTimeOfDay() = default;
    virtual void SetCurrentTimeMinutes(int t) = 0;
    virtual void SetCurrentTimeHours(int t) = 0;
};

/*
 * Computes a smoothed control output from an error, its running integral and its change since the
 * previous call.
 */
#include "flight/model/VkPidController.hpp"

#include "engine/core/Log.hpp"
#include "flight/model/VkText.hpp"

#include <string>

VkPidController::VkPidController(float p, float i, float d, float gain)
    : _kp(p), _ki(i), _kd(d), _gain(gain) {}

VkPidController::VkPidController(float p, float i, float d, float gain, float min, float max)
    : _kp(p), _ki(i), _kd(d), _gain(gain), _clamp(true), _min(min), _max(max) {}

float VkPidController::GetOutput(float currentError, float deltaTime, bool debug) {
    // The first call measures the change from an error of 0; deltaTime must not be 0.
    _d = (currentError - _prevError) / deltaTime;
    _p = currentError;
    _i = _i + currentError * deltaTime;
    _prevError = currentError;
    float raw = _skift + _gain * (_kp * currentError + _ki * _i + _kd * _d);
    if (_clamp) {
        if (raw < _min) raw = _min;
        if (raw > _max) raw = _max;
    }
    // The smoothing counts calls, not seconds. From the initial 1.0, a raw value of 0 gives 0.99,
    // then 0.9801.
    const float result = _lastres * 0.99f + raw * 0.01f;
    _lastres = result;
    if (debug) {
        std::string line = "err " + vkFloatText(currentError) + " pid " + vkFloatText(_p) + " " +
                           vkFloatText(_i) + " " + vkFloatText(_d) + " out " + vkFloatText(result);
        engine::debugLog(line);
    }
    return result;
}

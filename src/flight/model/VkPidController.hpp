#pragma once

/// PID controller behind every autopilot channel. The raw output may be limited to min...max
/// (the limits bound the raw value, not the smoothed one); every call then passes the result
/// through a strong first-order low-pass (1 % of the new value per call) that starts from 1.0.
/// The integral has no limit of its own: owners call unroll() when they re-engage a controller.
class VkPidController {
public:
    VkPidController(float p, float i, float d, float gain);
    VkPidController(float p, float i, float d, float gain, float min, float max);

    float Kp() const { return _kp; }
    void Kp(float v) { _kp = v; }
    float Ki() const { return _ki; }
    void Ki(float v) { _ki = v; }
    float Kd() const { return _kd; }
    void Kd(float v) { _kd = v; }
    float Gain() const { return _gain; }
    void Gain(float v) { _gain = v; }

    /// Clears the integral.
    void unroll() { _i = 0.0f; }

    /// One controller update; deltaTime in seconds. With debug, writes the terms to the debug log.
    float GetOutput(float currentError, float deltaTime, bool debug = false);

    bool clamped() const { return _clamp; }
    float minOutput() const { return _min; }
    float maxOutput() const { return _max; }
    float integral() const { return _i; }

private:
    float _p = 0.0f;
    float _i = 0.0f;
    float _d = 0.0f;
    float _kp;
    float _ki;
    float _kd;
    float _prevError = 0.0f;
    float _gain;
    float _skift = 0.0f;
    bool _clamp = false;
    float _min = -1.0f;
    float _max = 1.0f;
    float _lastres = 1.0f;
};

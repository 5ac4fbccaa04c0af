#pragma once

namespace engine {

// The engine's clock as the game sees it. Written by the frame loop only.
class Time {
public:
    static float deltaTime() { return _deltaTime; }           // scaled seconds of this frame
    static float unscaledDeltaTime() { return _unscaledDeltaTime; }
    static float time() { return static_cast<float>(_time); } // scaled seconds since start
    static float unscaledTime() { return static_cast<float>(_unscaledTime); }
    static double timeAsDouble() { return _time; }
    static double unscaledTimeAsDouble() { return _unscaledTime; }
    static float fixedDeltaTime() { return _fixedDeltaTime; }
    static float fixedTime() { return static_cast<float>(_fixedTime); }
    static float timeScale() { return _timeScale; }
    // 0 (frozen) to maximumTimeScale; a value outside that (or not a number) is brought into it with a
    // warning.
    static void SetTimeScale(float scale);
    static constexpr float maximumTimeScale = 100.0f;
    static long frameCount() { return _frameCount; }
    static bool inFixedStep() { return _inFixedStep; }
    // Longest scaled frame the fixed steps catch up on, seconds.
    static float maximumDeltaTime() { return _maximumDeltaTime; }
    // The most physics steps one frame runs: a frame always ends, however slow the machine or large the
    // time scale (what is beyond it is game time the frame does not run).
    static constexpr int maximumStepsPerFrame = 100;

private:
    friend class Engine;
    static inline float _deltaTime = 0.0f;
    static inline float _unscaledDeltaTime = 0.0f;
    static inline double _time = 0.0;
    static inline double _unscaledTime = 0.0;
    static inline float _fixedDeltaTime = 0.02f;
    static inline double _fixedTime = 0.0;
    static inline float _timeScale = 1.0f;
    static inline long _frameCount = 0;
    static inline bool _inFixedStep = false;
    static inline float _maximumDeltaTime = 1.0f / 3.0f;
};

} // namespace engine

#pragma once

namespace engine {

// A module driven by the frame loop (input, physics, tweens, audio, web polling ...).
// Each hook runs at its place in the frame order; the defaults do nothing.
class System {
public:
    virtual ~System() = default;
    // Before anything else in a frame.
    virtual void OnInput() {}
    // Once per fixed step, after the components' physics-step hooks: simulate and report contacts.
    virtual void OnPhysicsStep(float fixedDeltaTime) { (void)fixedDeltaTime; }
    // After the per-frame hooks, with routines and timers.
    virtual void OnFrame() {}
    // Last in a frame, after destruction and scene activation.
    virtual void OnEndFrame() {}
};

} // namespace engine

#pragma once
#include "platform/engine/System.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {
class Object;
}

namespace tween {

namespace detail {
class TweenCore;
}

// Advances every running tween once per frame, after the per-frame hooks. It is made and added to the
// engine on first use and goes with the engine (it lives on a hidden object kept across scene loads, so a
// fresh engine gets a fresh system). Main thread only.
class TweenSystem final : public engine::System {
public:
    // The system of the current engine, made on first use.
    static TweenSystem& Get();

    void Add(std::shared_ptr<detail::TweenCore> tween);

    // Root tweens (not those inside sequences) tied to `target` with SetTarget; returns how many were stopped.
    int Kill(const engine::Object& target, bool complete = false);
    void KillAll(bool complete = false);
    bool IsTweening(const engine::Object& target) const;
    // Root tweens still running or waiting to start.
    std::size_t ActiveCount() const;

    void OnFrame() override;

    ~TweenSystem() override;

private:
    std::vector<std::shared_ptr<detail::TweenCore>> _tweens;
};

} // namespace tween

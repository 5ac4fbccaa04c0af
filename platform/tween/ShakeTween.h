/*
 * Shakes a value along a path of random offsets drawn once at the start. Capture stores the origin
 * and sizes the list of offsets from the duration, and ApplyPosition interpolates between the two
 * offsets around the current progress. The duration therefore has to be set before the tween
 * begins.
 */
#pragma once
#include "platform/engine/Random.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace tween::detail {

inline engine::Vector2 RandomOffset(engine::Vector2 strength) {
    return {engine::Random::Range(-1.0f, 1.0f) * strength.x, engine::Random::Range(-1.0f, 1.0f) * strength.y};
}
inline engine::Vector3 RandomOffset(engine::Vector3 strength) {
    return {engine::Random::Range(-1.0f, 1.0f) * strength.x, engine::Random::Range(-1.0f, 1.0f) * strength.y,
            engine::Random::Range(-1.0f, 1.0f) * strength.z};
}

// Shakes a value around where it was at the start: `vibrato` random offsets a second within `strength`
// on each axis, growing smaller towards the end with `fadeOut`, and back to the start value at the end.
template <class T>
class ShakeTween final : public TweenCore {
public:
    ShakeTween(std::function<T()> getter, std::function<void(T)> setter, T strength, int vibrato, bool fadeOut)
        : _getter(std::move(getter)), _setter(std::move(setter)), _strength(strength),
          _vibrato(std::max(1, vibrato)), _fadeOut(fadeOut) {
        // Linear spaces the offsets evenly in time.
        ease = Ease::Linear;
    }

protected:
    void Capture() override {
        if (_getter && TargetAlive()) _origin = _getter();
        // At least two steps, so that one random offset exists between the resting ends.
        int steps = std::max(2, static_cast<int>(std::lround(_vibrato * duration)));
        _keys.assign(static_cast<std::size_t>(steps) + 1, T{});
        // The first and last keys keep T{}, so the shake begins and ends at the origin. With
        // vibrato 10 over 0.5 s there are 5 steps, and fading scales keys 1 to 4 by 0.8, 0.6, 0.4
        // and 0.2.
        for (int i = 1; i < steps; ++i) {
            float fade = _fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(steps) : 1.0f;
            _keys[static_cast<std::size_t>(i)] = RandomOffset(_strength) * fade;
        }
    }
    void ApplyPosition(double position) override {
        if (!TargetAlive()) {
            killed = true;
            return;
        }
        if (_keys.size() < 2 || duration <= 0.0f) {
            if (_setter) _setter(_origin);
            return;
        }
        float t = Evaluate(ease, static_cast<float>(position / duration)) * static_cast<float>(_keys.size() - 1);
        // At full progress t equals the last index; the cap picks the last pair with f = 1, so i +
        // 1 stays inside the list.
        auto i = std::min(static_cast<std::size_t>(t), _keys.size() - 2);
        float f = t - static_cast<float>(i);
        T offset = _keys[i] + (_keys[i + 1] - _keys[i]) * f;
        if (_setter) _setter(_origin + offset);
    }

private:
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _strength;
    int _vibrato;
    bool _fadeOut;
    T _origin{};
    std::vector<T> _keys;
};

} // namespace tween::detail

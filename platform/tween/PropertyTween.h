#pragma once
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/tween/TweenCore.h"

#include <functional>
#include <optional>
#include <utility>

namespace tween::detail {

inline float LerpValue(float a, float b, float t) { return a + (b - a) * t; }
inline engine::Vector2 LerpValue(engine::Vector2 a, engine::Vector2 b, float t) { return a + (b - a) * t; }
inline engine::Vector3 LerpValue(engine::Vector3 a, engine::Vector3 b, float t) { return a + (b - a) * t; }
inline engine::Color LerpValue(engine::Color a, engine::Color b, float t) {
    return {LerpValue(a.r, b.r, t), LerpValue(a.g, b.g, t), LerpValue(a.b, b.b, t), LerpValue(a.a, b.a, t)};
}

// A tween of one value from its start to an end value, through a getter and a setter. Eases may overshoot
// (the back eases), so values briefly leave the [start, end] range.
template <class T>
class PropertyTween final : public TweenCore {
public:
    PropertyTween(std::function<T()> getter, std::function<void(T)> setter, T to)
        : _getter(std::move(getter)), _setter(std::move(setter)), _to(to) {}

    // A fixed start value instead of the one read at the start.
    void SetFrom(T from) { _fixedFrom = from; }
    const T& From() const { return _from; }

protected:
    void Capture() override {
        if (_fixedFrom) _from = *_fixedFrom;
        else if (_getter && TargetAlive()) _from = _getter();
    }
    void ApplyPosition(double position) override {
        if (!TargetAlive()) {
            killed = true;
            return;
        }
        float t = duration > 0.0f ? static_cast<float>(position / duration) : 1.0f;
        if (_setter) _setter(LerpValue(_from, _to, Evaluate(ease, t)));
    }

private:
    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _to;
    T _from{};
    std::optional<T> _fixedFrom;
};

} // namespace tween::detail

/*
 * Compares a label with what it held a frame earlier and turns a difference into a reaction.
 * OnFrame picks a colour, writes it to the label and then keeps text and colour as the baseline
 * for the next frame; Record seeds that baseline along with the colour to fade back to. A shake
 * runs as a routine of its own around the resting pose taken in OnStarted.
 */
#include "core/SK_AnimateTextOnChange.h"

#include "core/SK_CountAnimation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"


namespace {

float ColorDistanceSquared(const engine::Color& a, const engine::Color& b) {
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
    return r * r + g * g + bl * bl + al * al;
}

} // namespace

void SK_AnimateTextOnChange::OnCreated() {
    text = GetComponent<ui::Text>();
    anim = GetComponent<SK_LegacyAnimation>();
    Record();
}

void SK_AnimateTextOnChange::Record() {
    const ui::Text* label = text.Get();
    if (!label) return;
    _defColor = _oldColor = label->color();
    _oldText = label->text();
}

void SK_AnimateTextOnChange::OnStarted() {
    _orgPosition = transform().localPosition();
    _orgRotation = transform().localRotation();
    if (shakeOnEnable) Shake();
}

float SK_AnimateTextOnChange::Number(const std::string& s) {
    // Text that is no number counts as 0, so a change from "5" to a word reads as a lower value.
    return static_cast<float>(SK_CountAnimation::ParseNumber(s).value_or(0.0));
}

void SK_AnimateTextOnChange::OnFrame() {
    ui::Text* label = text.Get();
    if (!label) return;
    // Recording again on each early frame makes text filled in during start-up the baseline
    // instead of a change to react to.
    if (engine::Time::time() < kRecordSeconds) {
        Record();
        return;
    }
    SK_LegacyAnimation* clip = anim.Get();
    engine::Color now = label->color();
    if (label->text() != _oldText) {
        if (clip && !clip->isPlaying()) (void)clip->Play();
        // With this flag set, a value that rises keeps the current colour, even if
        // changeColorOnChange is set too.
        if (changeColorToRedOnLowerValue) {
            if (Number(label->text()) < Number(_oldText)) now = engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
        } else if (changeColorOnChange) {
            now = color;
        }
        if (shake) Shake();
    } else if (clip && !clip->isPlaying() && !permanent) {
        // Covers a share of the remaining difference: a frame of 0.02 s gives 0.2, a fifth of the
        // way. The clamp keeps frames longer than 0.1 s from overshooting.
        const float t = engine::Mathf::Clamp01(10.0f * engine::Time::deltaTime());
        now = engine::Color{now.r + (_defColor.r - now.r) * t, now.g + (_defColor.g - now.g) * t,
                            now.b + (_defColor.b - now.b) * t, now.a + (_defColor.a - now.a) * t};
    }
    label->SetColor(now);
    // The limit is a squared distance, about 0.00001 in colour units, so rounding noise does not
    // set off a shake.
    if (shakeOnColorChange && ColorDistanceSquared(now, _oldColor) >= 9.9999994e-11f) Shake();
    _oldText = label->text();
    _oldColor = now;
}

// A stopped routine never reaches its restoring lines, but the new one aims around the same
// resting pose and restores it at its end.
void SK_AnimateTextOnChange::Shake() {
    // One at a time: a fade that changes the colour every frame would otherwise stack a shake a frame.
    if (_shaking) StopRoutine(_shaking);
    _shaking = StartRoutine(ShakeRoutine());
}

engine::Routine SK_AnimateTextOnChange::ShakeRoutine() {
    float elapsed = 0.0f;
    while (elapsed < damageTime) {
        elapsed += engine::Time::deltaTime();
        const engine::Vector3 target =
            _orgPosition + engine::Vector3{engine::Random::Value() * shakeRange - shakeRange / 2.0f,
                                           engine::Random::Value() * shakeRange - shakeRange / 2.0f,
                                           engine::Random::Value() * shakeRange - shakeRange / 2.0f};
        const engine::Vector3 at = transform().localPosition();
        transform().SetLocalPosition(at + (target - at) * engine::Mathf::Clamp01(50.0f * engine::Time::deltaTime()));
        co_await engine::NextFrame();
    }
    // The loop only chases random targets, so without this the label would stay off its place.
    transform().SetLocalPosition(_orgPosition);
    transform().SetLocalRotation(_orgRotation);
}

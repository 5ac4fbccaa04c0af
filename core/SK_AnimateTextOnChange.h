#pragma once
#include "core/SK_LegacyAnimation.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector3.h"

#include <string>

namespace ui {
class Text;
}

// A text label that reacts when its text changes: it plays its clip, recolours, shakes, and fades
// back to its own colour. During the first second of the game it only records.
class SK_AnimateTextOnChange final : public engine::Script {
public:
    static constexpr float kRecordSeconds = 1.0f;

    engine::Ref<ui::Text> text;
    engine::Ref<SK_LegacyAnimation> anim;   // may be absent: then the colour never fades back
    bool changeColorOnChange = false;
    bool changeColorToRedOnLowerValue = false;  // excludes changeColorOnChange
    bool permanent = false;
    bool shake = false;
    bool shakeOnEnable = false;
    bool shakeOnColorChange = false;
    float damageTime = 0.1f;   // s, one shake
    float shakeRange = 20.0f;  // width of the random offset on each axis
    engine::Color color = engine::Color::white();

    // Starts one shake; one already under way starts over from here.
    void Shake();
    bool shaking() const { return _shaking.IsRunning(); }
    engine::Color defColor() const { return _defColor; }

protected:
    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    void Record();
    engine::Routine ShakeRoutine();
    static float Number(const std::string& text);

    engine::Color _defColor;
    std::string _oldText;
    engine::Color _oldColor;
    engine::Vector3 _orgPosition;
    engine::Quaternion _orgRotation;
    engine::RoutineHandle _shaking;
};

#pragma once
#include "core/SK_UIMessageReceiver.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector2.h"

namespace ui {
class RectTransform;
}

// A HUD element that slides in from off-screen to its place with a sound (real time), optionally
// after another slide has ended, and then starts the count inside it.
class SK_ButtonSlideAnimation final : public engine::Script, public SK_UIMessageReceiver {
public:
    enum class SlideFrom { Left = 0, Right = 1, Top = 2, Buttom = 3 };
    static constexpr float kOffScreenX = 2000.0f;   // canvas units
    static constexpr float kOffScreenY = 500.0f;
    static constexpr float kArrivedWithin = 0.05f;

    SlideFrom slideFrom = SlideFrom::Left;
    float speed = 5000.0f;        // canvas units per second of real time
    bool actWhenEnabled = false;  // slide in on every enable, and stay enabled afterwards
    bool playSound = true;        // stop the slide sound on arrival
    bool actNow = false;
    bool endedAnimation = false;
    engine::Ref<SK_ButtonSlideAnimation> playWhenThisEnds;

    void Animate() override { actNow = true; }

    engine::Vector2 originalPosition() const { return _originalPosition; }
    audio::AudioSource* slidingAudioSource() const { return _slidingAudioSource.Get(); }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnStarted() override;
    void OnFrame() override;

private:
    void MoveOffScreen();
    void StartSlideSound();

    engine::Ref<ui::RectTransform> _getRect;
    engine::Vector2 _originalPosition;
    engine::Ref<audio::AudioSource> _slidingAudioSource;
};

/*
 * Slides a UI element to its laid-out position and then hands over to the count inside it.
 * OnCreated has to take the target position before MoveOffScreen displaces the element. From then
 * on actNow starts the movement and endedAnimation closes it. With a SK_CountAnimation below it,
 * the slide ends only when that count reports back, so a slide chained through playWhenThisEnds
 * waits for the count as well.
 */
#include "core/SK_ButtonSlideAnimation.h"

#include "core/SK_CountAnimation.h"
#include "core/SK_CreateAudioSource.h"
#include "core/SK_Settings.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

void SK_ButtonSlideAnimation::OnCreated() {
    _getRect = GetComponent<ui::RectTransform>();
    if (const ui::RectTransform* rect = _getRect.Get()) _originalPosition = rect->anchoredPosition();
}

void SK_ButtonSlideAnimation::MoveOffScreen() {
    ui::RectTransform* rect = _getRect.Get();
    if (!rect) return;
    engine::Vector2 p = rect->anchoredPosition();
    // Only one axis is displaced, so the element travels in a straight line along it.
    switch (slideFrom) {
    case SlideFrom::Left: p.x = -kOffScreenX; break;
    case SlideFrom::Right: p.x = kOffScreenX; break;
    case SlideFrom::Top: p.y = kOffScreenY; break;
    case SlideFrom::Buttom: p.y = -kOffScreenY; break;
    }
    rect->SetAnchoredPosition(p);
}

void SK_ButtonSlideAnimation::OnEnabled() {
    if (!actWhenEnabled) return;
    MoveOffScreen();
    actNow = true;
    // Clearing the flag lets the same element slide again on the next enable.
    endedAnimation = false;
}

void SK_ButtonSlideAnimation::OnStarted() { MoveOffScreen(); }

void SK_ButtonSlideAnimation::StartSlideSound() {
    // Without a clip or a camera to carry it there is no slide sound (rather than an object a frame).
    const std::string& name = SK_Settings::Instance().labelSlideAudioClip;
    render::Camera* camera = render::Camera::main();
    if (name.empty() || !camera) return;
    std::shared_ptr<audio::AudioClip> clip = audio::ClipLibrary::Get(name);
    if (!clip) return;
    // Both distances are 0, so the sound is flat and the camera's object merely holds it. It plays
    // once and is destroyed after the clip's length.
    _slidingAudioSource =
        &SK_CreateAudioSource::NewAudioSource(camera->gameObject(), name, 0.0f, 0.0f, 1.0f, clip, false, true, true);
}

void SK_ButtonSlideAnimation::OnFrame() {
    ui::RectTransform* rect = _getRect.Get();
    if (actNow && !endedAnimation && rect) {
        // Checked every frame, so the start is only postponed; with no predecessor set the slide
        // begins at once.
        if (const SK_ButtonSlideAnimation* before = playWhenThisEnds.Get(); before && !before->endedAnimation) return;
        const engine::Vector2 at = rect->anchoredPosition();
        const engine::Vector2 to = _originalPosition;
        const float dx = to.x - at.x, dy = to.y - at.y;
        float distance = std::sqrt(dx * dx + dy * dy);
        // The sound goes with the movement: once arrived (while the count runs) it is not made again.
        if (distance >= kArrivedWithin) {
            audio::AudioSource* sound = _slidingAudioSource.Get();
            // The source removes itself after one clip length, so a slide that outlasts the clip
            // finds it gone and starts another.
            if (!sound || sound->IsDestroying()) StartSlideSound();
            const float step = speed * engine::Time::unscaledDeltaTime();
            // Prevents overshooting: at speed 5000 and a frame of 0.02 s the step is 100 units, so
            // with 60 left the element lands on the target instead of passing it.
            if (distance <= step || distance == 0.0f) {
                rect->SetAnchoredPosition(to);
            } else {
                rect->SetAnchoredPosition({at.x + dx / distance * step, at.y + dy / distance * step});
            }
            // Measured again after the move so that arrival is handled in this same frame.
            const engine::Vector2 now = rect->anchoredPosition();
            distance = std::hypot(to.x - now.x, to.y - now.y);
        }
        if (distance < kArrivedWithin) {
            if (audio::AudioSource* sound = _slidingAudioSource.Get(); sound && sound->isPlaying() && playSound)
                sound->Stop();
            rect->SetAnchoredPosition(to);
            // Reached again each frame while the count runs, because endedAnimation stays false
            // until the count sets it; repeating the assignment does no harm.
            if (auto* count = gameObject().GetComponentInChildren<SK_CountAnimation>(true))
                count->actNow = true;
            else
                endedAnimation = true;
        }
    }
    if (endedAnimation && !actWhenEnabled) SetEnabled(false);
}

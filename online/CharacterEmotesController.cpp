/*
 * Turns a key press into one emote: the index moves on, the clip goes into the animator's slot,
 * the flag rises, and a routine that waits out the clip lowers the flag again.
 */
#include "online/CharacterEmotesController.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"

namespace Orvanta {

void CharacterEmotesController::OnStarted() {
    // The override slot needs the animator of this character from the start.
    if (!GetComponent<anim::Animator>()) engine::Log::Warning("Emotes on " + gameObject().name() + " have no animator");
}

void CharacterEmotesController::OnFrame() {
    if (input::Input::GetKeyDown(input::KeyCode::J)) PlayEmote();
}

void CharacterEmotesController::PlayEmote() {
    auto* animator = GetComponent<anim::Animator>();
    if (!animator || _emotes.empty()) return;
    // The index moves before it is used, so from the initial 0 a list of three clips plays 1, 2,
    // 0.
    _emoteIndex = (_emoteIndex + 1) % static_cast<int>(_emotes.size());
    const anim::AnimationClip& clip = _emotes[static_cast<std::size_t>(_emoteIndex)];
    animator->SetOverride("Emote", clip);
    animator->SetBool("Emoting", true);
    StartRoutine(ResetEmote(clip.lengthSeconds));
}

engine::Routine CharacterEmotesController::ResetEmote(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The animator is looked up again because it may have gone during the wait.
    if (auto* animator = GetComponent<anim::Animator>()) animator->SetBool("Emoting", false);
}

} // namespace Orvanta

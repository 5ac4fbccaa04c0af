#pragma once
#include "platform/anim/Animator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

#include <vector>

namespace Orvanta {

// Emotes of an on-foot character: the J key plays the next clip of the list through the animator's
// "Emote" override slot and holds "Emoting" for the clip's length. Each play starts its own timer, so an
// earlier one may end "Emoting" while a later clip still plays. Main thread only.
class CharacterEmotesController final : public engine::Script {
public:
    std::vector<anim::AnimationClip> _emotes;
    int _emoteIndex = 0;

    void PlayEmote();

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Routine ResetEmote(float seconds);
};

} // namespace Orvanta

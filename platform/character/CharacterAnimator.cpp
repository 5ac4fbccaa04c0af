/*
 * Keeps bools and override clips in two maps searched directly by string_view, so a key string is
 * built only when a name is first set.
 */
#include "platform/character/CharacterAnimator.h"

namespace character {

bool CharacterAnimator::GetBool(std::string_view name) const {
    auto it = _bools.find(name);
    // A missing name reads false without being added, so bools() lists only names that were set.
    return it != _bools.end() && it->second;
}

void CharacterAnimator::SetBool(std::string_view name, bool value) {
    auto it = _bools.find(name);
    if (it == _bools.end()) _bools.emplace(std::string(name), value);
    else it->second = value;
}

void CharacterAnimator::SetOverride(std::string_view slot, const AnimationClip& clip) {
    auto it = _overrides.find(slot);
    if (it == _overrides.end()) _overrides.emplace(std::string(slot), clip);
    else it->second = clip;
}

// The pointer leads into the map: setting the slot again changes the clip it points to.
const AnimationClip* CharacterAnimator::Override(std::string_view slot) const {
    auto it = _overrides.find(slot);
    return it == _overrides.end() ? nullptr : &it->second;
}

} // namespace character

#pragma once
#include "platform/engine/Script.h"

#include <map>
#include <string>
#include <string_view>

namespace character {

// A clip an override slot can hold: its name and length.
struct AnimationClip {
    std::string name;
    float lengthSeconds = 0.0f;
};

// The parameters a character's animation graph reads (bools by name) and the clips put into its
// override slots. Headless: nothing is drawn, the values are what a renderer would read.
class CharacterAnimator final : public engine::Script {
public:
    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    // Unset parameters read false.
    const std::map<std::string, bool, std::less<>>& bools() const { return _bools; }

    // Override slots: a null name clears the slot.
    void SetOverride(std::string_view slot, const AnimationClip& clip);
    const AnimationClip* Override(std::string_view slot) const;
    bool hasOverrideController = false;

private:
    std::map<std::string, bool, std::less<>> _bools;
    std::map<std::string, AnimationClip, std::less<>> _overrides;
};

} // namespace character

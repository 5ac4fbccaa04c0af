#pragma once
#include "platform/anim/AnimationClip.h"
#include "platform/engine/Script.h"

#include <string>
#include <vector>

namespace anim {

// Plays named clips on the clock, one at a time (the older clip player without a state machine).
class LegacyAnimation final : public engine::Script {
public:
    std::vector<AnimationClip> clips;
    std::string defaultClip; // the first clip when empty

    // Plays the named clip (the default one for an empty name) from its start; false when unknown.
    bool Play(const std::string& clipName = {});
    void Stop() { _playing = -1; }
    bool isPlaying() const { return _playing >= 0; }
    bool IsPlaying(const std::string& clipName) const;
    float time() const { return _seconds; }

protected:
    void OnFrame() override;

private:
    int Find(const std::string& clipName) const;
    int _playing = -1;
    float _seconds = 0.0f;
};

} // namespace anim

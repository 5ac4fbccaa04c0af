#pragma once
#include "platform/anim/AnimationClip.h"
#include "platform/engine/Script.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace anim {

// A state machine's inputs and where it plays. Parameters are set by name; states are named, and
// a clip may be put in place of a state's clip by the clip's name (an override).
class Animator final : public engine::Script {
public:
    void SetInteger(const std::string& name, int value) { _ints[name] = value; }
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { _floats[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetBool(const std::string& name, bool value) { _bools[name] = value; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { _triggers[name] = true; }
    void ResetTrigger(const std::string& name) { _triggers.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return _triggers.count(name) > 0; }
    bool HasParameter(const std::string& name) const;

    // Starts a state from its beginning; state hash 0 replays the state now playing.
    void Play(int stateHash);
    void Play(const std::string& stateName) { Play(StringToHash(stateName)); }
    static int StringToHash(const std::string& name);
    int currentStateHash() const { return _state; }
    float stateSeconds() const { return _stateSeconds; }
    int playCount() const { return _plays; }

    // Clips put in place of the state machine's own, by the replaced clip's name.
    void SetOverride(const std::string& originalClip, AnimationClip clip) { _overrides[originalClip] = std::move(clip); }
    void ClearOverride(const std::string& originalClip) { _overrides.erase(originalClip); }
    std::optional<AnimationClip> Override(const std::string& originalClip) const;

    float speed = 1.0f;

protected:
    void OnFrame() override;

private:
    std::map<std::string, int, std::less<>> _ints;
    std::map<std::string, float, std::less<>> _floats;
    std::map<std::string, bool, std::less<>> _bools;
    std::map<std::string, bool, std::less<>> _triggers;
    std::map<std::string, AnimationClip, std::less<>> _overrides;
    int _state = 0;
    float _stateSeconds = 0.0f;
    int _plays = 0;
};

} // namespace anim

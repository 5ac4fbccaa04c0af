/*
 * Keeps the parameters, clip overrides and current state that other code sets and reads back. Play
 * picks a state and restarts its clock, which OnFrame then advances by frame time scaled with
 * speed. Reading an unknown parameter gives 0 or false and adds no entry to the maps.
 */
#include "platform/anim/Animator.h"

#include "platform/engine/Time.h"

namespace anim {

int Animator::GetInteger(const std::string& name) const {
    const auto it = _ints.find(name);
    return it == _ints.end() ? 0 : it->second;
}

float Animator::GetFloat(const std::string& name) const {
    const auto it = _floats.find(name);
    return it == _floats.end() ? 0.0f : it->second;
}

bool Animator::GetBool(const std::string& name) const {
    const auto it = _bools.find(name);
    return it != _bools.end() && it->second;
}

bool Animator::HasParameter(const std::string& name) const {
    return _ints.count(name) || _floats.count(name) || _bools.count(name) || _triggers.count(name);
}

void Animator::Play(int stateHash) {
    if (stateHash != 0) _state = stateHash;
    _stateSeconds = 0.0f;
    ++_plays;
}

int Animator::StringToHash(const std::string& name) {
    // FNV-1a, folded into an int; stable from run to run.
    std::uint32_t h = 2166136261u;
    // Unsigned arithmetic wraps on overflow, which the hash relies on. An empty name keeps the
    // start value, giving -2128831035 rather than the 0 that means replay.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

std::optional<AnimationClip> Animator::Override(const std::string& originalClip) const {
    const auto it = _overrides.find(originalClip);
    if (it == _overrides.end()) return std::nullopt;
    return it->second;
}

void Animator::OnFrame() { _stateSeconds += engine::Time::deltaTime() * speed; }

} // namespace anim

/*
 * Plays one clip at a time by its index in the public clip list, with -1 meaning stopped. Play
 * resolves a name through Find and restarts the clock; OnFrame advances it and ends or wraps the
 * clip.
 */
#include "platform/anim/LegacyAnimation.h"

#include "platform/engine/Time.h"

#include <cmath>

namespace anim {

int LegacyAnimation::Find(const std::string& clipName) const {
    // An empty name falls back to defaultClip, then to index 0. Among duplicate names the first
    // wins.
    const std::string& wanted = clipName.empty() ? defaultClip : clipName;
    if (wanted.empty()) return clips.empty() ? -1 : 0;
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == wanted) return static_cast<int>(i);
    return -1;
}

bool LegacyAnimation::Play(const std::string& clipName) {
    const int found = Find(clipName);
    if (found < 0) return false;
    _playing = found;
    _seconds = 0.0f;
    return true;
}

bool LegacyAnimation::IsPlaying(const std::string& clipName) const {
    return isPlaying() && static_cast<std::size_t>(_playing) < clips.size() &&
           clips[static_cast<std::size_t>(_playing)].name == clipName;
}

void LegacyAnimation::OnFrame() {
    if (!isPlaying()) return;
    if (static_cast<std::size_t>(_playing) >= clips.size()) { // the clip list changed under it
        _playing = -1;
        return;
    }
    const AnimationClip& clip = clips[static_cast<std::size_t>(_playing)];
    _seconds += engine::Time::deltaTime();
    if (_seconds < clip.lengthSeconds) return;
    // A looping 2-second clip at 4.5 seconds continues from 0.5. Zero length must not reach fmod,
    // which would give NaN, so such a clip ends.
    if (clip.loop && clip.lengthSeconds > 0.0f)
        _seconds = std::fmod(_seconds, clip.lengthSeconds);
    else
        _playing = -1;
}

} // namespace anim

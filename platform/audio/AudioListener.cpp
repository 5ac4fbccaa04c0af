/*
 * Keeps NaN out of the master volume and searches for the current listener on each call, so a
 * change of scene or enabled state shows at once.
 */
#include "platform/audio/AudioListener.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Mathf.h"

#include <cmath>

namespace audio {

void AudioListener::SetVolume(float volume) {
    if (std::isnan(volume)) return;
    _volume = engine::Mathf::Clamp01(volume);
}

AudioListener* AudioListener::Current() {
    if (!engine::Engine::Exists()) return nullptr;
    for (AudioListener* l : engine::Engine::FindAll<AudioListener>())
        if (l->enabled()) return l;
    return nullptr;
}

} // namespace audio

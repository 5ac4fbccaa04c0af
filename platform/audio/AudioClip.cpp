#include "platform/audio/AudioClip.h"

#include "platform/engine/Log.h"

#include <cmath>

namespace audio {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds) {
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0.0f) {
        engine::Log::Warning("Audio clip " + name + " has no valid length; it plays for 0 seconds");
        lengthSeconds = 0.0f;
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSeconds));
}

} // namespace audio

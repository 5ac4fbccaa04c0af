#pragma once
#include "platform/engine/Behaviour.h"

namespace audio {

// Where the player hears from (usually on the main camera), with the game-wide master volume
// and pause. While paused, no source advances except those that ignore the listener's pause.
class AudioListener final : public engine::Behaviour {
public:
    static float volume() { return _volume; }
    static void SetVolume(float volume);  // clamped to 0..1; NaN is ignored
    static bool pause() { return _pause; }
    static void SetPause(bool paused) { _pause = paused; }

    // The first enabled listener on an active object in the loaded scenes, or null.
    static AudioListener* Current();

private:
    static inline float _volume = 1.0f;
    static inline bool _pause = false;
};

} // namespace audio

#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Event.h"
#include "platform/engine/Script.h"

#include <memory>
#include <vector>

namespace audio {

// Which clock a source's playback follows.
enum class AudioTime {
    Scaled,    // the game's time: slowed, sped up and frozen with the time scale
    Unscaled,  // real time
};

// A sound player on a game object. Playback advances once per frame by the frame time times the
// pitch, and stops at the clip's end unless it loops. Disabling the source stops it.
class AudioSource final : public engine::Script {
public:
    // Raised whenever a clip starts on any source (Play, PlayOneShot): what a player would have heard.
    static inline engine::Event<const AudioSource&, const AudioClip&> clipStarted;

    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // A different clip stops the source and rewinds it.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Plays the clip from `time` (from the start after a Stop or the clip's end); restarts it when
    // already playing; resumes it when paused. Warns and does nothing without a clip or while the
    // source is disabled or its object inactive.
    void Play();
    // Stops the clip and every one-shot, and rewinds.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever plays, at volume × volumeScale, without touching `clip()`.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // The clip or a one-shot is playing (also while the listener is paused); false while paused.
    bool isPlaying() const;
    bool isPaused() const { return _paused; }
    // Playback position of the clip, seconds.
    float time() const { return static_cast<float>(_time); }
    void SetTime(float seconds);  // clamped to the clip's length

    float volume() const { return _volume; }
    void SetVolume(float v);  // 0..1
    float pitch() const { return _pitch; }
    void SetPitch(float p);  // playback speed, -3..3; below 0 plays backwards
    bool loop() const { return _loop; }
    void SetLoop(bool v) { _loop = v; }
    bool mute() const { return _mute; }
    void SetMute(bool v) { _mute = v; }
    bool playOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool v) { _playOnAwake = v; }
    AudioTime timeMode() const { return _timeMode; }
    void SetTimeMode(AudioTime mode) { _timeMode = mode; }
    bool ignoreListenerPause() const { return _ignoreListenerPause; }
    void SetIgnoreListenerPause(bool v) { _ignoreListenerPause = v; }
    bool ignoreListenerVolume() const { return _ignoreListenerVolume; }
    void SetIgnoreListenerVolume(bool v) { _ignoreListenerVolume = v; }
    // Destroys the object when its sound ends by itself (not when stopped).
    bool destroyObjectWhenFinished() const { return _destroyObjectWhenFinished; }
    void SetDestroyObjectWhenFinished(bool v) { _destroyObjectWhenFinished = v; }

    // The mixer group the sound goes through (its gain applies); none: straight to the listener.
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return _output; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { _output = std::move(group); }

    // 0 = flat (heard the same everywhere), 1 = fully positional.
    float spatialBlend() const { return _spatialBlend; }
    void SetSpatialBlend(float v);
    float minDistance() const { return _minDistance; }  // metres: full volume within
    void SetMinDistance(float metres);
    float maxDistance() const { return _maxDistance; }  // metres: no further fall-off beyond
    void SetMaxDistance(float metres);
    float dopplerLevel() const { return _dopplerLevel; }
    void SetDopplerLevel(float v) { _dopplerLevel = v < 0.0f ? 0.0f : v; }

    // Distance fall-off towards the current listener, blended by spatialBlend: 1 within
    // minDistance, minDistance / distance up to maxDistance, held beyond. 1 without a listener.
    float Attenuation() const;
    // How loud the player hears the clip now: volume × listener volume × attenuation × the output
    // group's gain, and 0 while
    // nothing plays, when paused (by itself or by the listener), muted, or with no listener.
    // A one-shot adds its own volume scale on top.
    float EffectiveVolume() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class AudioSystem;
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
        double time;
    };
    // One frame of playback.
    void Advance(float scaledDelta, float unscaledDelta);
    bool CanPlay(const char* what) const;
    bool PausedByListener() const;

    std::shared_ptr<AudioClip> _clip;
    std::shared_ptr<AudioMixerGroup> _output;
    std::vector<OneShot> _oneShots;
    double _time = 0.0;  // seconds into the clip
    bool _playing = false;
    bool _paused = false;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    bool _mute = false;
    bool _playOnAwake = true;
    AudioTime _timeMode = AudioTime::Scaled;
    bool _ignoreListenerPause = false;
    bool _ignoreListenerVolume = false;
    bool _destroyObjectWhenFinished = false;
    float _spatialBlend = 0.0f;
    float _minDistance = 1.0f;
    float _maxDistance = 500.0f;
    float _dopplerLevel = 1.0f;
};

} // namespace audio

/*
 * Simulates playback by moving one clock for the main clip and one for each one-shot. A source
 * registers with AudioSystem when it is enabled or starts a sound, and Advance then moves the
 * clocks, loops or ends the clip and drops finished one-shots. _playing belongs to the main clip,
 * while _paused holds the clip and the one-shots together. Loudness is not stored but worked out
 * on request from the source, its mixer group and the listener.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>

namespace audio {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves playback untouched. A different one resets the main clip,
    // but one-shots already under way are kept.
    if (clip == _clip) return;
    _clip = std::move(clip);
    _playing = false;
    _paused = false;
    _time = 0.0;
}

bool AudioSource::CanPlay(const char* what) const {
    if (!isActiveAndEnabled()) {
        engine::Log::Warning(std::string(what) + " on " + name() + " ignored: the audio source is disabled or inactive");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (!_clip) {
        engine::Log::Warning("Play on " + name() + " ignored: the audio source has no clip");
        return;
    }
    AudioSystem::Instance().Register(*this);
    // Read before the flags change: a resumed clip goes on from its old position and raises no
    // event. If just one-shots were paused, _playing is false and this counts as a fresh start.
    const bool resuming = _playing && _paused;
    if (_playing && !_paused) _time = 0.0;
    _playing = true;
    _paused = false;
    if (!resuming) {
        const std::shared_ptr<AudioClip> started = _clip;  // a handler may change the clip
        clipStarted.Raise(*this, *started);
    }
}

void AudioSource::Stop() {
    _playing = false;
    _paused = false;
    _time = 0.0;
    _oneShots.clear();
}

void AudioSource::Pause() {
    // An idle source is not marked paused, because PlayOneShot does not clear the flag and its
    // sound would then stand still.
    if (_playing || !_oneShots.empty()) _paused = true;
}

void AudioSource::UnPause() { _paused = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    if (!clip) {
        engine::Log::Warning("PlayOneShot on " + name() + " ignored: no clip given");
        return;
    }
    AudioSystem::Instance().Register(*this);
    float scale = std::isnan(volumeScale) ? 1.0f : std::max(0.0f, volumeScale);
    _oneShots.push_back({clip, scale, 0.0});
    // The by-value parameter keeps the clip alive during the event, even if a handler calls Stop
    // and empties the list.
    clipStarted.Raise(*this, *clip);
}

bool AudioSource::isPlaying() const { return !_paused && (_playing || !_oneShots.empty()); }

void AudioSource::SetTime(float seconds) {
    if (std::isnan(seconds)) return;
    float length = _clip ? _clip->length() : 0.0f;
    _time = std::clamp(seconds, 0.0f, length);
}

void AudioSource::SetVolume(float v) {
    if (!std::isnan(v)) _volume = engine::Mathf::Clamp01(v);
}

void AudioSource::SetPitch(float p) {
    if (!std::isnan(p)) _pitch = std::clamp(p, -3.0f, 3.0f);
}

void AudioSource::SetSpatialBlend(float v) {
    if (!std::isnan(v)) _spatialBlend = engine::Mathf::Clamp01(v);
}

void AudioSource::SetMinDistance(float metres) {
    if (!std::isnan(metres)) _minDistance = std::max(0.0f, metres);
}

void AudioSource::SetMaxDistance(float metres) {
    if (!std::isnan(metres)) _maxDistance = std::max(0.0f, metres);
}

bool AudioSource::PausedByListener() const { return AudioListener::pause() && !_ignoreListenerPause; }

float AudioSource::Attenuation() const {
    AudioListener* listener = AudioListener::Current();
    if (!listener || _spatialBlend <= 0.0f) return 1.0f;
    float distance = (transform().position() - listener->transform().position()).magnitude();
    // With a minimum of 1 m and a distance of 4 m the rolloff is 0.25, and a blend of 0.5 then
    // gives 0.625. A minimum of 0 has its own case, as the ratio would be 0 / 0 if the maximum
    // were 0 too. A maximum below the minimum is raised to it, which keeps the rolloff from
    // exceeding 1.
    float rolloff;
    if (distance <= _minDistance)
        rolloff = 1.0f;
    else if (_minDistance <= 0.0f)
        rolloff = 0.0f;
    else
        rolloff = _minDistance / std::min(distance, std::max(_maxDistance, _minDistance));
    return engine::Mathf::LerpUnclamped(1.0f, rolloff, _spatialBlend);
}

float AudioSource::EffectiveVolume() const {
    if (!isPlaying() || PausedByListener() || _mute || !AudioListener::Current()) return 0.0f;
    float master = _ignoreListenerVolume ? 1.0f : AudioListener::volume();
    const float bus = _output ? _output->Gain() : 1.0f;
    return _volume * master * Attenuation() * bus;
}

void AudioSource::Advance(float scaledDelta, float unscaledDelta) {
    // An idle source leaves here, so the destroy step at the end is reached just in a frame that
    // began with something playing, not after a Stop or before the first Play.
    if (_paused || (!_playing && _oneShots.empty()) || PausedByListener()) return;
    double step = static_cast<double>(_timeMode == AudioTime::Scaled ? scaledDelta : unscaledDelta) * _pitch;

    if (_playing) {
        double length = _clip ? _clip->length() : 0.0;
        _time += step;
        if (_time >= length || _time < 0.0) {
            if (!_loop) {
                _playing = false;
                _time = 0.0;
            } else {
                // fmod keeps the overshoot, so 2.5 s in a 2 s clip goes on at 0.5 s. It also keeps
                // the sign: played backwards, -0.5 s needs the length added and becomes 1.5 s. A
                // zero length is kept out because fmod would give NaN.
                _time = length > 0.0 ? std::fmod(_time, length) : 0.0;
                if (_time < 0.0) _time += length;
            }
        }
    }
    // One-shots play forwards at the source's speed.
    double forward = std::fabs(step);
    // With a negative step a shot would not reach its length and would stay in the list, hence the
    // absolute value.
    std::erase_if(_oneShots, [&](OneShot& shot) {
        shot.time += forward;
        return shot.time >= shot.clip->length();
    });

    if (!_playing && _oneShots.empty() && _destroyObjectWhenFinished) engine::Engine::Destroy(&gameObject());
}

void AudioSource::OnEnabled() {
    AudioSystem::Instance().Register(*this);
    if (_playOnAwake && _clip) Play();
}

// Stop also rewinds and drops the one-shots, so a source enabled again does not pick up where it
// was.
void AudioSource::OnDisabled() { Stop(); }

} // namespace audio

#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFilters.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"

#include <memory>
#include <string>

// Makes sound objects under a child "All Audio Sources" of a given object, placed on that object.
class SK_CreateAudioSource {
public:
    static constexpr const char* kHolderName = "All Audio Sources";

    SK_CreateAudioSource() = delete;

    // A new object `audioName` with an audio source of this clip. Distances in metres; both 0 gives a
    // flat (non-positional) sound. With destroyAfterFinished the object goes after the clip's length
    // (at once without a clip).
    static audio::AudioSource& NewAudioSource(engine::GameObject& go, std::string audioName, float minDistance,
                                              float maxDistance, float volume,
                                              std::shared_ptr<audio::AudioClip> audioClip, bool loop, bool playNow,
                                              bool destroyAfterFinished);
    // The same, routed to `audioMixer` when one is given.
    static audio::AudioSource& NewAudioSource(std::shared_ptr<audio::AudioMixerGroup> audioMixer,
                                              engine::GameObject& go, std::string audioName, float minDistance,
                                              float maxDistance, float volume,
                                              std::shared_ptr<audio::AudioClip> audioClip, bool loop, bool playNow,
                                              bool destroyAfterFinished);

    // A high-pass filter (cutoff Hz, resonance) on the source's object; nothing without a source.
    static void NewHighPassFilter(audio::AudioSource* source, float freq, int level);
    // A low-pass filter (cutoff Hz) on the source's object; nothing without a source.
    static void NewLowPassFilter(audio::AudioSource* source, float freq);
};

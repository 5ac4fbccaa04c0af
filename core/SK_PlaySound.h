#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Script.h"
#include "platform/engine/Vector2.h"

#include <memory>
#include <vector>

// Plays one random clip of its list as a one-shot at a random pitch, for scene events. The audio
// source on its object is added when missing.
class SK_PlaySound final : public engine::Script {
public:
    std::vector<std::shared_ptr<audio::AudioClip>> sounds;
    engine::Vector2 pitchRange{0.9f, 1.1f};  // both ends included; times the time scale
    float volume = 1.0f;                     // the source's volume and the one-shot's scale

    void PlayCurrentSound();
    audio::AudioSource* source() const { return _source.Get(); }

protected:
    void OnCreated() override;

private:
    engine::Ref<audio::AudioSource> _source;
};

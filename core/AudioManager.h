#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "shell/Singleton.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Orvanta {

enum class SoundEffect {
    Click = 0,
    LevelEnd = 1,
    Order = 2,
    Clock = 3,
    GrillReady = 4,
    Sambosa = 5,
    Coffee = 6,
    ItemToTrash = 7,
    ItemFill = 8,
    ItemPick = 9,
    PlatePlacing = 10,
    PlateReady = 11,
    Coins = 12,
    HappyMale = 13,
    AngryMale = 14,
    HappyFemale = 15,
    AngryFemale = 16,
    Grilling = 17,
    PanFry = 18,
};

std::string SoundEffectName(SoundEffect effect);  // "Coins"; the number for a value outside the list

// The sound-effect manager: three mixers set in decibels from volume and mute preferences, and
// one-shot sound objects for the effects. Offered to scene controls.
class AudioManager final : public Singleton<AudioManager> {
public:
    static constexpr std::string_view kClassName = "AudioManager";
    static constexpr float kMutedDecibels = audio::AudioMixer::kSilentDecibels;

    std::shared_ptr<audio::AudioMixer> musicAudioMixer;       // "MusicMixer" when not set
    std::shared_ptr<audio::AudioMixer> sfxAudioMixer;         // "SFXMixer" when not set
    std::shared_ptr<audio::AudioMixer> otherSoundsAudioMixer; // "OtherSoundsMixer" when not set

    using Clip = std::shared_ptr<audio::AudioClip>;
    using Clips = std::vector<Clip>;
    Clip _clickSound, _levelEndSound;
    Clips _happyMaleSounds, _angryMaleSounds, _happyFemaleSounds, _angryFemaleSounds, _coinsSounds;
    Clip _orderSound, _clockSound, _grillReadySound, _sambosaSound, _coffeSound, _itemToTrashSound, _itemFillSound,
        _itemPickSound, _platePlacingSound, _plateReadySound, _grillingSound, _panFrySound;

    // Volumes of 0..1; nothing while the matching mute preference reads true.
    void SetSFXVolume(float sfxVolume);
    void SetMusicVolume(float musicVolume);
    void MuteSFX();
    void MuteMusic();
    // A one-shot object "AudioSource_<effect>" at `position`, removed after its clip; a warning and
    // nothing for an effect without a clip.
    void PlaySound(SoundEffect soundEffect, engine::Vector3 position, bool is3DSound = false, float minDistance = 1.0f,
                   float maxDistance = 500.0f);
    void StopSoundEffect(SoundEffect soundEffect);

    // The clip the effect plays now (a random one of a list); null when it has none.
    Clip ClipFor(SoundEffect soundEffect) const;

protected:
    void HandleCreated() override;

private:
    static void SetMixer(const std::shared_ptr<audio::AudioMixer>& mixer, std::string_view parameter, float decibels);
    std::map<SoundEffect, engine::Ref<audio::AudioSource>> _currentAudioSources;
};

} // namespace Orvanta

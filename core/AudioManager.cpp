/*
 * Turns volume and mute preferences into mixer decibels and plays one-shot effect sounds. Creation
 * loads whichever mixers were not assigned. The volume setters write both the mixers and the
 * stored preference, while the mute methods write the mixers alone. PlaySound takes a clip from
 * ClipFor, builds a temporary object around it, reads the preferences again for the source's own
 * volume and schedules the object's removal.
 */
#include "core/AudioManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "shell/UserPrefsManager.h"

#include <fmt/format.h>

#include <array>

namespace Orvanta {
namespace {

// Indexed by the numeric value of SoundEffect, so the order here must follow the enum: Coins is 12
// and kEffectNames[12] is "Coins". A new effect needs its entry at the same position, or later
// names shift.
constexpr std::array<std::string_view, 19> kEffectNames = {
    "Click",    "LevelEnd",     "Order",      "Clock",     "GrillReady", "Sambosa",     "Coffee",
    "ItemToTrash", "ItemFill",  "ItemPick",   "PlatePlacing", "PlateReady", "Coins",     "HappyMale",
    "AngryMale", "HappyFemale", "AngryFemale", "Grilling", "PanFry",
};

// Null for an empty list, which ClipFor passes on as "no clip". The index relies on the integer
// Range leaving out its upper bound: three clips must give 0, 1 or 2.
AudioManager::Clip Pick(const AudioManager::Clips& clips) {
    if (clips.empty()) return nullptr;
    return clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

} // namespace

std::string SoundEffectName(SoundEffect effect) {
    // A negative value turns into a huge unsigned index, so the single comparison below rejects
    // both ends: -1 falls through and comes back as "-1".
    const auto i = static_cast<std::size_t>(effect);
    if (i < kEffectNames.size()) return std::string(kEffectNames[i]);
    return std::to_string(static_cast<int>(effect));
}

void AudioManager::HandleCreated() {
    Singleton<AudioManager>::HandleCreated();
    // Mixers already assigned are kept; only empty slots are loaded by name. One that stays null
    // is tolerated, since SetMixer and PlaySound both test for it.
    if (!musicAudioMixer) musicAudioMixer = audio::AudioMixer::Load("MusicMixer");
    if (!sfxAudioMixer) sfxAudioMixer = audio::AudioMixer::Load("SFXMixer");
    if (!otherSoundsAudioMixer) otherSoundsAudioMixer = audio::AudioMixer::Load("OtherSoundsMixer");
}

void AudioManager::SetMixer(const std::shared_ptr<audio::AudioMixer>& mixer, std::string_view parameter,
                            float decibels) {
    if (!mixer) return;
    // A false result is logged rather than raised, so a mixer without the parameter leaves the
    // volume as it was and the game goes on.
    if (!mixer->SetFloat(parameter, decibels))
        engine::Log::Warning(fmt::format("The mixer {} exposes no {}", mixer->name(), parameter));
}

void AudioManager::SetSFXVolume(float sfxVolume) {
    // Leaving before any write keeps a muted game silent when a volume control moves, and keeps
    // the stored volume from before the mute.
    if (UserPrefsManager::GetBool(UserPrefsManager::SFX_MUTED)) return;
    // A volume of 0 is silence (-80 dB), never minus infinity.
    const float decibels = audio::AudioMixer::VolumeToDecibels(sfxVolume);
    // One effects volume drives two mixers, each with a parameter name of its own.
    SetMixer(sfxAudioMixer, "SFXVolume", decibels);
    SetMixer(otherSoundsAudioMixer, "OtherSoundsVolume", decibels);
    // The linear volume is stored, not the decibels, because PlaySound hands this preference
    // straight to the audio source.
    UserPrefsManager::SetFloat(UserPrefsManager::SFX_VOLUME, sfxVolume);
}

void AudioManager::SetMusicVolume(float musicVolume) {
    if (UserPrefsManager::GetBool(UserPrefsManager::MUSIC_MUTED)) return;
    SetMixer(musicAudioMixer, "MusicVolume", audio::AudioMixer::VolumeToDecibels(musicVolume));
    UserPrefsManager::SetFloat(UserPrefsManager::MUSIC_VOLUME, musicVolume);
}

// Touches the mixers only. The stored volume survives for a later SetSFXVolume, and the mute
// preference is not set here, though SetSFXVolume and PlaySound both go by it.
void AudioManager::MuteSFX() {
    SetMixer(sfxAudioMixer, "SFXVolume", kMutedDecibels);
    SetMixer(otherSoundsAudioMixer, "OtherSoundsVolume", kMutedDecibels);
}

void AudioManager::MuteMusic() { SetMixer(musicAudioMixer, "MusicVolume", kMutedDecibels); }

// Effects backed by a list draw again on each call, so two calls for Coins can return different
// clips. A caller that needs the clip more than once should keep the result, as PlaySound does.
AudioManager::Clip AudioManager::ClipFor(SoundEffect soundEffect) const {
    switch (soundEffect) {
    case SoundEffect::Click: return _clickSound;
    case SoundEffect::LevelEnd: return _levelEndSound;
    case SoundEffect::Order: return _orderSound;
    case SoundEffect::Clock: return _clockSound;
    case SoundEffect::GrillReady: return _grillReadySound;
    case SoundEffect::Sambosa: return _sambosaSound;
    case SoundEffect::Coffee: return _coffeSound;
    case SoundEffect::ItemToTrash: return _itemToTrashSound;
    case SoundEffect::ItemFill: return _itemFillSound;
    case SoundEffect::ItemPick: return _itemPickSound;
    case SoundEffect::PlatePlacing: return _platePlacingSound;
    case SoundEffect::PlateReady: return _plateReadySound;
    case SoundEffect::Coins: return Pick(_coinsSounds);
    case SoundEffect::HappyMale: return Pick(_happyMaleSounds);
    case SoundEffect::AngryMale: return Pick(_angryMaleSounds);
    case SoundEffect::HappyFemale: return Pick(_happyFemaleSounds);
    case SoundEffect::AngryFemale: return Pick(_angryFemaleSounds);
    case SoundEffect::Grilling: return _grillingSound;
    case SoundEffect::PanFry: return _panFrySound;
    }
    // Reached only by a value outside the enum. With no default case in the switch, compilers can
    // warn when a new effect is not handled.
    return nullptr;
}

void AudioManager::PlaySound(SoundEffect soundEffect, engine::Vector3 position, bool is3DSound, float minDistance,
                             float maxDistance) {
    // Fetched once and held to the end: the clip that is played must also be the one whose length
    // sets the object's lifetime.
    const Clip clip = ClipFor(soundEffect);
    if (!clip) {
        engine::Log::Warning(fmt::format("No audio clip assigned for {}", SoundEffectName(soundEffect)));
        return;
    }
    auto& object = engine::GameObject::Create(fmt::format("AudioSource_{}", SoundEffectName(soundEffect)));
    object.transform().SetPosition(position);
    auto& source = object.AddComponent<audio::AudioSource>();
    // Playback starts only at the explicit Play below, once clip, distances, volume and mixer
    // group are all in place.
    source.SetPlayOnAwake(false);
    source.SetClip(clip);
    source.SetSpatialBlend(is3DSound ? 1.0f : 0.0f);
    source.SetMinDistance(minDistance);
    source.SetMaxDistance(maxDistance);
    // Read once per sound: a preference changed while the clip plays does not alter this source's
    // own volume. With no stored volume the source plays at full volume, 1.
    source.SetVolume(UserPrefsManager::GetBool(UserPrefsManager::SFX_MUTED)
                         ? 0.0f
                         : UserPrefsManager::GetFloat(UserPrefsManager::SFX_VOLUME, 1.0f));
    if (sfxAudioMixer) {
        // Routing through the effects mixer lets its volume parameter act on this sound. Without a
        // mixer or a matching group the source keeps the output it was created with.
        auto groups = sfxAudioMixer->FindMatchingGroups("Master");
        if (!groups.empty()) source.SetOutputAudioMixerGroup(groups.front());
    }
    source.Play();
    // The clip's length is the delay before removal; without this line each call would leave
    // another silent object in the scene.
    engine::Engine::Destroy(&object, clip->length());
}

void AudioManager::StopSoundEffect(SoundEffect soundEffect) {
    auto it = _currentAudioSources.find(soundEffect);
    if (it == _currentAudioSources.end()) return;
    if (audio::AudioSource* source = it->second.Get()) source->Stop();
    _currentAudioSources.erase(it);
}

} // namespace Orvanta

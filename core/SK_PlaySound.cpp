/*
 * Plays a randomly drawn clip on an audio source that OnCreated finds or adds; without a source or
 * clips nothing is heard.
 */
#include "core/SK_PlaySound.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

void SK_PlaySound::OnCreated() {
    audio::AudioSource* source = GetComponent<audio::AudioSource>();
    if (!source) {
        source = &gameObject().AddComponent<audio::AudioSource>();
        // A source already on the object keeps its own play-on-awake setting.
        source->SetPlayOnAwake(false);
    }
    _source = source;
}

void SK_PlaySound::PlayCurrentSound() {
    audio::AudioSource* source = _source.Get();
    if (!source || sounds.empty()) return;
    const auto& clip = sounds[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(sounds.size())))];
    // A null entry can be drawn like any other, and that call is then silent.
    if (!clip) return;
    // At time scale 0.5 a drawn pitch of 1.0 becomes 0.5, so the sound slows with the game.
    source->SetPitch(engine::Random::Range(pitchRange.x, pitchRange.y) * engine::Time::timeScale());
    source->SetVolume(volume);
    // On top of the source's own volume: the one-shot sounds at volume squared.
    source->PlayOneShot(clip, volume);
}

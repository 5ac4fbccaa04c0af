/*
 * Builds one child object per sound under a shared holder and sets up an audio source on it. The
 * overload without a mixer group passes null to the full one, which does all the work. The filter
 * helpers attach to the object of a source made earlier.
 */
#include "core/SK_CreateAudioSource.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

#include <utility>

audio::AudioSource& SK_CreateAudioSource::NewAudioSource(engine::GameObject& go, std::string audioName,
                                                         float minDistance, float maxDistance, float volume,
                                                         std::shared_ptr<audio::AudioClip> audioClip, bool loop,
                                                         bool playNow, bool destroyAfterFinished) {
    return NewAudioSource(nullptr, go, std::move(audioName), minDistance, maxDistance, volume, std::move(audioClip),
                          loop, playNow, destroyAfterFinished);
}

audio::AudioSource& SK_CreateAudioSource::NewAudioSource(std::shared_ptr<audio::AudioMixerGroup> audioMixer,
                                                         engine::GameObject& go, std::string audioName,
                                                         float minDistance, float maxDistance, float volume,
                                                         std::shared_ptr<audio::AudioClip> audioClip, bool loop,
                                                         bool playNow, bool destroyAfterFinished) {
    // An existing holder is reused, so repeated sounds do not pile up holders on the same object.
    engine::Transform* holder = go.transform().Find(kHolderName);
    if (!holder) holder = &engine::GameObject::Create(kHolderName, &go.transform()).transform();

    engine::GameObject& object = engine::GameObject::Create(std::move(audioName), holder);
    object.transform().SetPositionAndRotation(go.transform().position(), go.transform().rotation());

    auto& source = object.AddComponent<audio::AudioSource>();
    if (audioMixer) source.SetOutputAudioMixerGroup(std::move(audioMixer));
    source.SetMinDistance(minDistance);
    source.SetMaxDistance(maxDistance);
    source.SetVolume(volume);
    // The clip is copied here, not moved, because Play and the destroy delay below still need it.
    source.SetClip(audioClip);
    source.SetLoop(loop);
    source.SetDopplerLevel(0.5f);
    // 0 is flat and 1 is fully positional. Both distances must be 0 for a flat sound: 0 and 50
    // still give 1.
    source.SetSpatialBlend(minDistance == 0.0f && maxDistance == 0.0f ? 0.0f : 1.0f);

    source.SetPlayOnAwake(playNow);
    // Without a clip there is nothing to play, so the source is only set up.
    if (playNow && audioClip) source.Play();

    // The delay runs from now and takes no account of loop or playNow, so a looping sound also
    // goes after one clip length. The returned reference is good only as long as the object lives;
    // a caller that keeps the source needs a Ref, as SK_ButtonSlideAnimation does.
    if (destroyAfterFinished) engine::Engine::Destroy(&object, audioClip ? audioClip->length() : 0.0f);
    return source;
}

void SK_CreateAudioSource::NewHighPassFilter(audio::AudioSource* source, float freq, int level) {
    if (!source) return;
    auto& filter = source->gameObject().AddComponent<audio::AudioHighPassFilter>();
    filter.SetCutoffFrequency(freq);
    filter.SetHighpassResonanceQ(static_cast<float>(level));
}

void SK_CreateAudioSource::NewLowPassFilter(audio::AudioSource* source, float freq) {
    if (!source) return;
    source->gameObject().AddComponent<audio::AudioLowPassFilter>().SetCutoffFrequency(freq);
}

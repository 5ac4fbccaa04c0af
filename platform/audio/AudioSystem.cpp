#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace audio {

AudioSystem& AudioSystem::Instance() {
    static AudioSystem system;
    return system;
}

void AudioSystem::Install() {
    if (engine::Engine::Exists()) engine::Engine::Get().AddSystem(Instance());
}

void AudioSystem::Register(AudioSource& source) {
    Install();  // a no-op when this engine has it already
    for (const auto& s : _sources)
        if (s.Get() == &source) return;
    _sources.emplace_back(&source);
}

void AudioSystem::OnFrame() {
    std::erase_if(_sources, [](const engine::Ref<AudioSource>& s) { return !s || s->IsDestroying(); });
    // A source may add others (a finished one starting the next sound) while this runs.
    auto sources = _sources;
    float scaled = engine::Time::deltaTime();
    float unscaled = engine::Time::unscaledDeltaTime();
    for (auto& s : sources)
        if (AudioSource* source = s.Get(); source && !source->IsDestroying()) source->Advance(scaled, unscaled);
}

} // namespace audio

#pragma once
#include "platform/engine/Ref.h"
#include "platform/engine/System.h"

#include <vector>

namespace audio {

class AudioSource;

// Advances every playing source once per frame, after the per-frame hooks. Sources install it
// on the running engine when they are enabled; Install() does it up front. Installing again, or
// on a fresh engine, is safe.
class AudioSystem final : public engine::System {
public:
    static AudioSystem& Instance();
    static void Install();

    void OnFrame() override;

private:
    friend class AudioSource;
    void Register(AudioSource& source);

    std::vector<engine::Ref<AudioSource>> _sources;
};

} // namespace audio

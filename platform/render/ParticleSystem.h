#pragma once
#include "platform/engine/Color.h"
#include "platform/engine/Script.h"

#include <vector>

namespace render {

// A particle emitter. Headless: particles have no position, only an age, so what is kept is how
// many were emitted and how many are alive; that is what the game switches and tests look at.
// Runs on scaled frame time.
class ParticleSystem final : public engine::Script {
public:
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;  // particles per second while playing
    };

    EmissionModule emission;
    float startLifetime = 1.0f;       // s each particle lives
    engine::Color startColor = engine::Color::white();
    int maxParticles = 1000;          // alive at once; emission beyond it is dropped
    bool playOnAwake = true;

    void Play();
    // Stops emitting; alive particles live out their lifetime unless `clear`.
    void Stop(bool clear = false);
    // Removes the alive particles (the emitted count stays).
    void Clear();
    // Emits `count` particles at once, playing or not.
    void Emit(int count);

    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _playing && emission.enabled; }
    int particleCount() const { return static_cast<int>(_ages.size()); }
    // Every particle emitted since the component was made.
    long emittedCount() const { return _emitted; }

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    std::vector<float> _ages;   // s of life left per alive particle
    double _pending = 0.0;      // fraction of a particle owed by the rate
    long _emitted = 0;
    bool _playing = false;
};

} // namespace render

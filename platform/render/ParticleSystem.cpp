#include "platform/render/ParticleSystem.h"

#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>

namespace render {

void ParticleSystem::OnCreated() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() { _playing = true; }

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    _pending = 0.0;
    if (clear) Clear();
}

void ParticleSystem::Clear() { _ages.clear(); }

void ParticleSystem::Emit(int count) {
    const float life = std::isfinite(startLifetime) ? std::max(startLifetime, 0.0f) : 0.0f;
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(_ages.size()) >= maxParticles) break;
        _ages.push_back(life);
        ++_emitted;
    }
}

void ParticleSystem::OnFrame() {
    const float dt = engine::Time::deltaTime();
    for (float& age : _ages) age -= dt;
    std::erase_if(_ages, [](float age) { return age <= 0.0f; });

    if (!isEmitting()) return;
    const float rate = emission.rateOverTime;
    if (!std::isfinite(rate) || rate <= 0.0f) return;
    _pending += static_cast<double>(rate) * dt;
    // Sums of frame times miss whole numbers by rounding; a hair's tolerance keeps the count exact.
    const double whole = std::floor(_pending + 1e-6);
    _pending -= whole;
    // A rate far beyond the cap would only be dropped; keep the count in int range.
    Emit(static_cast<int>(std::min(whole, static_cast<double>(std::max(maxParticles, 0)))));
}

} // namespace render

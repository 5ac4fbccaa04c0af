/*
 * Writes successive stretches of a sine wave, carrying the phase between calls so that consecutive
 * blocks join without a jump.
 */
#include "platform/voice/ToneSource.h"

#include "platform/voice/VoiceFormat.h"

#include <cmath>
#include <numbers>

namespace voice {

void ToneSource::Read(std::span<float> samples) {
    const double step = static_cast<double>(_frequencyHz) / kSampleRateHz;
    for (float& s : samples) {
        s = _amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * _phase));
        _phase += step;
        // Keeping only the fraction of a turn stops an endless tone from losing precision as the
        // phase grows.
        _phase -= std::floor(_phase);
    }
}

} // namespace voice

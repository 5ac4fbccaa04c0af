/*
 * The setters of both filters share one helper, which keeps each setting a number within its
 * range.
 */
#include "platform/audio/AudioFilters.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

constexpr float kMinHz = 10.0f, kMaxHz = 22000.0f;
constexpr float kMinQ = 1.0f, kMaxQ = 10.0f;

// NaN compares false with both limits and would pass through std::clamp, so the old value stays
// instead.
void Keep(float& field, float value, float lo, float hi) {
    if (!std::isnan(value)) field = std::clamp(value, lo, hi);
}

} // namespace

void AudioHighPassFilter::SetCutoffFrequency(float hz) { Keep(_cutoffHz, hz, kMinHz, kMaxHz); }
void AudioHighPassFilter::SetHighpassResonanceQ(float q) { Keep(_resonanceQ, q, kMinQ, kMaxQ); }
void AudioLowPassFilter::SetCutoffFrequency(float hz) { Keep(_cutoffHz, hz, kMinHz, kMaxHz); }
void AudioLowPassFilter::SetLowpassResonanceQ(float q) { Keep(_resonanceQ, q, kMinQ, kMaxQ); }

} // namespace audio

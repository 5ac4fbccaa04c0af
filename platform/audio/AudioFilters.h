#pragma once
#include "platform/engine/Behaviour.h"

namespace audio {

// Filters on a source's object. Headless nothing is heard, so they are their settings alone; a
// sound device back end would apply them to the object's source.
class AudioHighPassFilter final : public engine::Behaviour {
public:
    float cutoffFrequency() const { return _cutoffHz; }
    void SetCutoffFrequency(float hz);  // 10..22000 Hz
    float highpassResonanceQ() const { return _resonanceQ; }
    void SetHighpassResonanceQ(float q);  // 1..10

private:
    float _cutoffHz = 5000.0f;
    float _resonanceQ = 1.0f;
};

class AudioLowPassFilter final : public engine::Behaviour {
public:
    float cutoffFrequency() const { return _cutoffHz; }
    void SetCutoffFrequency(float hz);  // 10..22000 Hz
    float lowpassResonanceQ() const { return _resonanceQ; }
    void SetLowpassResonanceQ(float q);  // 1..10

private:
    float _cutoffHz = 5000.0f;
    float _resonanceQ = 1.0f;
};

} // namespace audio

#pragma once
#include "platform/voice/VoiceSource.h"

namespace voice {

// A sine tone of a fixed peak amplitude, endless.
class ToneSource final : public VoiceSource {
public:
    ToneSource(float frequencyHz, float amplitude) : _frequencyHz(frequencyHz), _amplitude(amplitude) {}
    void Read(std::span<float> samples) override;

private:
    float _frequencyHz;
    float _amplitude;
    double _phase = 0.0;  // turns, 0..1
};

} // namespace voice

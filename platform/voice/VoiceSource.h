#pragma once
#include <span>

namespace voice {

// Where a voice comes from headless (a microphone stands in): 48 kHz mono samples in -1..1.
class VoiceSource {
public:
    virtual ~VoiceSource() = default;
    // Fills the whole span; silence past the end of a finite source.
    virtual void Read(std::span<float> samples) = 0;
};

} // namespace voice

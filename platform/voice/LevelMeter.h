#pragma once
#include <cstdint>
#include <span>

namespace voice {

// The level of a voice over everything it was fed: RMS in dB relative to full scale (a full-scale sine
// reads -3 dB). Silence reads kSilenceDb.
class LevelMeter {
public:
    static constexpr double kSilenceDb = -100.0;

    void Add(std::span<const float> samples);
    double LevelDb() const;
    std::uint64_t samples() const { return _count; }
    void Reset() { _sumSquares = 0.0; _count = 0; }

    // The level of one block alone.
    static double LevelDb(std::span<const float> samples);

private:
    double _sumSquares = 0.0;
    std::uint64_t _count = 0;
};

} // namespace voice

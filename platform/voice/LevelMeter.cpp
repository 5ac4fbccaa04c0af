/*
 * Sums the squares of the samples fed in and takes their mean only when a level is asked for, so
 * blocks of different lengths weigh by their sample count.
 */
#include "platform/voice/LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace voice {
namespace {

double ToDb(double sumSquares, std::uint64_t count) {
    if (count == 0 || sumSquares <= 0.0) return LevelMeter::kSilenceDb;
    // Ten times the log of the mean square is the RMS in dB: samples of 0.5 give a mean of 0.25,
    // about -6 dB.
    return std::max(LevelMeter::kSilenceDb, 10.0 * std::log10(sumSquares / static_cast<double>(count)));
}

} // namespace

void LevelMeter::Add(std::span<const float> samples) {
    for (float s : samples) _sumSquares += static_cast<double>(s) * s;
    _count += samples.size();
}

double LevelMeter::LevelDb() const { return ToDb(_sumSquares, _count); }

double LevelMeter::LevelDb(std::span<const float> samples) {
    LevelMeter meter;
    meter.Add(samples);
    return meter.LevelDb();
}

} // namespace voice

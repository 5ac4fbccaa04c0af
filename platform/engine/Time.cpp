#include "platform/engine/Time.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

namespace engine {

void Time::SetTimeScale(float scale) {
    float kept = scale;
    if (!(scale >= 0.0f)) kept = 0.0f;  // a NaN freezes rather than spreading into every position
    else if (scale > maximumTimeScale) kept = maximumTimeScale;
    if (kept != scale) Log::Warning(fmt::format("Time scale {} is outside 0 to {}; {} is used", scale, maximumTimeScale, kept));
    _timeScale = kept;
}

} // namespace engine

#pragma once

namespace Orvanta {

// Stepping an index through a list of `max` entries, wrapping at both ends.
class IntegersExtensions {
public:
    IntegersExtensions() = delete;

    // index := (index + 1) wrapped into [0, max). With no entries (max <= 0) the index is left alone.
    static void NextIndex(int& index, int max);
    // index := index - 1, wrapping to max - 1 below 0. With no entries (max <= 0) the index is left alone.
    static void PreviousIndex(int& index, int max);
};

} // namespace Orvanta

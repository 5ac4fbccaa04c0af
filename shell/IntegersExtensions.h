#pragma once

namespace Orvanta {

// Stepping an index through a list of `max` entries, wrapping at both ends. An index that was already
// outside the list is not brought back into it (Next(-3, 3) is -2, Previous(5, 3) is 4): a caller that
// indexes with the result keeps its index in range itself.
class IntegersExtensions {
public:
    IntegersExtensions() = delete;

    // index := (index + 1) remainder max, the remainder taking the sign of index + 1. With max 0 the
    // index is left alone.
    static void NextIndex(int& index, int max);
    // index := index - 1, and max - 1 when that is below 0. With max 0 the index is left alone.
    static void PreviousIndex(int& index, int max);
};

} // namespace Orvanta

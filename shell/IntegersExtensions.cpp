#include "shell/IntegersExtensions.h"

namespace Orvanta {

// Worked in 64 bits so the ends of the int range do not overflow; the results fit an int again.

void IntegersExtensions::NextIndex(int& index, int max) {
    if (max == 0) return;
    index = static_cast<int>((static_cast<long long>(index) + 1) % max);
}

void IntegersExtensions::PreviousIndex(int& index, int max) {
    if (max == 0) return;  // an empty list has no last entry to wrap to
    const long long previous = static_cast<long long>(index) - 1;
    index = previous < 0 ? max - 1 : static_cast<int>(previous);
}

} // namespace Orvanta

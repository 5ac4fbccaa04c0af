#include "shell/IntegersExtensions.h"

namespace Orvanta {
namespace {

// Into [0, max) for max > 0, also for an index that was already outside it (negative or too large),
// so the result can always index a list of max entries.
int Wrap(long long value, int max) {
    long long r = value % max;
    if (r < 0) r += max;
    return static_cast<int>(r);
}

} // namespace

void IntegersExtensions::NextIndex(int& index, int max) {
    if (max <= 0) return;
    index = Wrap(static_cast<long long>(index) + 1, max);
}

void IntegersExtensions::PreviousIndex(int& index, int max) {
    if (max <= 0) return;
    long long previous = static_cast<long long>(index) - 1;
    index = previous < 0 ? max - 1 : Wrap(previous, max);
}

} // namespace Orvanta

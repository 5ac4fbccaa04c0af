#include "core/SK_Numbers.h"

#include "platform/text/NumberFormat.h"

int SK_Numbers::Cut(double value) { return text::CutToInt(value); }

std::string SK_Numbers::F0(double value) { return text::WholeNumber(value); }

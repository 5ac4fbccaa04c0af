// Cost of shaping a label, as the right-to-left text widgets do when their text changes.
#include "platform/text/Shaping.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ShapeAsciiLabel(benchmark::State& state) {
    const std::string label = "Drift points: 12345";
    // The label is built before the loop, so only shaping is timed; DoNotOptimize keeps the unused
    // result from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(text::Shape(label));
}
BENCHMARK(ShapeAsciiLabel);

void ShapeArabicLabel(benchmark::State& state) {
    const std::string label = "تم امتلاكه";
    for (auto _ : state) benchmark::DoNotOptimize(text::Shape(label));
}
BENCHMARK(ShapeArabicLabel);

// A Latin name and digits inside Arabic text make the direction change several times within each
// sentence.
void ShapeMixedParagraph(benchmark::State& state) {
    const std::string line = "مرحبا Ali، نقاطك 2024 في الجولة الأخيرة! ";
    std::string paragraph;
    for (int i = 0; i < 8; ++i) paragraph += line;
    for (auto _ : state) benchmark::DoNotOptimize(text::Shape(paragraph));
    // size() counts UTF-8 bytes, two for each Arabic letter, so the reported rate is not
    // characters per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * paragraph.size()));
}
BENCHMARK(ShapeMixedParagraph);

} // namespace

// Cost of turning logical Arabic text into display text, as done for every Arabic label,
// tutorial panel and product row each time it is shown.
#include "engine/platform/ArabicShaper.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void ShapeText(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::string shaped = engine::ArabicShaper::Shape(text);
        benchmark::DoNotOptimize(shaped);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// A typical sentence: 40 characters, seven words, one lam-alef ligature.
void BM_ShapeSentence40(benchmark::State& state) {
    ShapeText(state, "الآن تحتاج إلى الذهاب ووضع هذه المنتجات.");
}
BENCHMARK(BM_ShapeSentence40);

// A two-line tutorial panel (68 characters).
void BM_ShapeTutorialTwoLines(benchmark::State& state) {
    ShapeText(state, "يجب أن تحافظ على نظافة متجرك.\nاخرج وارم هذا الصندوق في سلة المهملات.");
}
BENCHMARK(BM_ShapeTutorialTwoLines);

// A label with digits, shaped every second while a delivery counts down.
void BM_ShapeCountdown(benchmark::State& state) {
    ShapeText(state, "التسليم التالي في: 01:05");
}
BENCHMARK(BM_ShapeCountdown);

// English text also goes through the shaper (labels shaped whatever the language).
void BM_PassThroughLatin40(benchmark::State& state) {
    ShapeText(state, "Now you need to go and set these product");
}
BENCHMARK(BM_PassThroughLatin40);

} // namespace

BENCHMARK_MAIN();

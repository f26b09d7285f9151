// The translation sheet's parse, spread over frames, and the shaping of built-in Arabic texts.
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/localisation/LocalizationManager.hpp"
#include "game/localisation/Localization.hpp"
#include "game/localisation/SheetParser.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

/// A sheet body of `rows` term rows under a three-column header, like the real one: short
/// labels, every eighth cell quoted with a comma inside, Arabic in the middle column.
std::string MakeSheet(int rows) {
    std::string body = "English,Arabic,Portuguese\n";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        if (i % 8 == 0)
            body += "\"Order, then wait " + n + "\",\"اطلب، ثم انتظر " + n + "\",\"Peça, depois espere " + n + "\"\n";
        else
            body += "Add to Cart " + n + ",أضف إلى السلة " + n + ",Adicionar ao carrinho " + n + "\n";
    }
    return body;
}

// The parse as the game runs it: three frames of waiting, then 16 rows per frame, through the
// manager's row filing and the final attach and show. Reports the longest frame.
void BM_ParseSheetOverFrames(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const std::string sheet = MakeSheet(static_cast<int>(state.range(0)));
    std::vector<double> longestPerRunUs; // outliers of a busy machine stay out of the median
    double frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::ScopedPrefs prefs;
        {
            engine::Engine engine;
            auto* manager = engine::GameObject::Create("Localization")->AddComponent<game::Localization>();
            state.ResumeTiming();
            manager->AfterDownload(sheet);
            int frameCount = 0;
            double longestFrameUs = 0.0;
            while (manager->s.empty()) {
                const auto start = std::chrono::steady_clock::now();
                engine.Frame();
                const auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
                longestFrameUs = std::max(longestFrameUs, us);
                ++frameCount;
            }
            frames = frameCount;
            longestPerRunUs.push_back(longestFrameUs);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    std::sort(longestPerRunUs.begin(), longestPerRunUs.end());
    state.counters["longest_frame_us_median"] = longestPerRunUs[longestPerRunUs.size() / 2];
    state.counters["longest_frame_us_worst"] = longestPerRunUs.back();
    state.counters["frames"] = frames;
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_ParseSheetOverFrames)->Arg(2000)->Unit(benchmark::kMillisecond);

// The character reader alone, without frames or filing.
void BM_SheetParserAlone(benchmark::State& state) {
    const std::string sheet = MakeSheet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        game::SheetParser parser(sheet);
        std::size_t cells = 0;
        while (parser.ReadRows([&](const std::vector<std::string>& row, int) { cells += row.size(); })) {
        }
        benchmark::DoNotOptimize(cells);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(sheet.size()));
}
BENCHMARK(BM_SheetParserAlone)->Arg(2000)->Unit(benchmark::kMicrosecond);

std::string LongestBuiltInArabic() {
    std::string_view longest;
    for (std::size_t i = 0; i < game::LocalizationManager::KeyCount(); ++i) {
        const std::string_view text = game::LocalizationManager::StoredArabic(game::LocalizationManager::KeyAt(i));
        if (text.size() > longest.size()) longest = text;
    }
    return std::string(longest);
}

// The longest built-in Arabic text (a two-line tutorial panel), shaped as each lookup does.
void BM_ShapeLongestBuiltInArabic(benchmark::State& state) {
    const std::string text = LongestBuiltInArabic();
    for (auto _ : state) {
        std::string shaped = engine::ArabicShaper::Shape(text);
        benchmark::DoNotOptimize(shaped);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ShapeLongestBuiltInArabic)->Unit(benchmark::kMicrosecond);

// A whole lookup: table search plus shaping.
void BM_GetArabicTranslationOfATutorial(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = game::LocalizationManager::GetArabicTranslation("price_setting_tutorial");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_GetArabicTranslationOfATutorial)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

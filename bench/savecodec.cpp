// Save codec costs on a list of 1,000 product records: encoding (target under
// 2 ms) and decoding (target under 5 ms).

#include "game/core/ProductAmounts.hpp"
#include "game/core/SaveCodec.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times SaveCodec in both directions on the same generated list of product records. The records
// vary with their index but come out the same on each call, so runs are comparable. Both
// benchmarks prepare their input before the timed loop, and the decoder's input is the encoder's
// own output.
std::vector<game::ProductAmounts> ThousandDeliveries() {
    std::vector<game::ProductAmounts> list(1000);
    for (int i = 0; i < 1000; ++i) {
        game::ProductAmounts& p = list[static_cast<std::size_t>(i)];
        p.name = "Product " + std::to_string(i);
        p.arabicName = "\xD9\x85\xD9\x86\xD8\xAA\xD8\xAC";
        p.portugueseName = "Produto " + std::to_string(i);
        // The remainders cycle with different periods: record 60 gets type 7, amount 5 and price
        // 12.5.
        p.myProductType = static_cast<game::ProductType>(i % 53);
        p.totalAmount = i % 7 + 1;
        p.deliveryTime = 30.0f + static_cast<float>(i) * 0.1f;
        p.myPrice = 12.5f + static_cast<float>(i % 10);
        p.myItemPrice = 1.1f;
        p.marketPrice = 2.35f;
        p.maxMarketPrice = 3.99f;
        p.isCompleted = i % 2 == 0;
        p.deliveryNum = i;
        p.light = 5;
    }
    return list;
}

void BM_EncodeThousandProductAmounts(benchmark::State& state) {
    const auto list = ThousandDeliveries();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = game::SaveCodec::EncodeList(list);
        // The list never changes, so the size kept from the last pass serves as the counter for
        // the run.
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeThousandProductAmounts)->Unit(benchmark::kMillisecond);

void BM_DecodeThousandProductAmounts(benchmark::State& state) {
    // Encoded once, ahead of the loop, so only decoding is timed.
    const std::string text = game::SaveCodec::EncodeList(ThousandDeliveries());
    for (auto _ : state) {
        auto list = game::SaveCodec::DecodeList<game::ProductAmounts>(text);
        if (!list.ok()) state.SkipWithError(list.error.c_str());
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_DecodeThousandProductAmounts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

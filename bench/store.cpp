// Key-value store costs: a read (target under 100 ns) and one frame of ten writes
// plus the end-of-frame commit (target under 100 us), on a real file.

#include "engine/platform/KeyValueStore.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// A save file in a fresh temporary folder, filled like a played store (a few hundred keys).
struct BenchStore {
    BenchStore() {
        std::string pattern = (fs::temp_directory_path() / "bench-store-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        store = std::move(engine::KeyValueStore::Open(folder / "save.db").store);
        for (int unit = 0; unit < 20; ++unit)
            for (int rack = 0; rack < 10; ++rack)
                store->SetString("Rack" + std::to_string(rack) + "ShelfDataShelf" + std::to_string(unit),
                                 std::string(400, 'x'));
        store->SetFloat("Cash", 100.0f);
        store->SetInt("Light", 50);
        store->SetString("MarketName", "CLOTH SHOP");
        store->Flush();
    }
    ~BenchStore() {
        store.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::unique_ptr<engine::KeyValueStore> store;
};

void BM_StoreGetInt(benchmark::State& state) {
    BenchStore bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.store->GetInt("Light", 50));
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetFloat(benchmark::State& state) {
    BenchStore bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.store->GetFloat("Cash", 100.0f));
}
BENCHMARK(BM_StoreGetFloat);

void BM_StoreGetStringShort(benchmark::State& state) {
    BenchStore bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.store->GetString("MarketName", "CLOTH SHOP"));
}
BENCHMARK(BM_StoreGetStringShort);

void BM_StoreHasKeyLong(benchmark::State& state) {
    BenchStore bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.store->HasKey("Rack9ShelfDataShelf19"));
}
BENCHMARK(BM_StoreHasKeyLong);

/// One busy frame: ten changed values, then the frame loop's commit.
void BM_StoreTenWritesAndCommit(benchmark::State& state) {
    BenchStore bench;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 8; ++i) bench.store->SetInt("counter" + std::to_string(i), frame);
        bench.store->SetFloat("Cash", static_cast<float>(frame) * 0.5f);
        bench.store->SetString("PendingDeliveries", std::string(200 + frame % 50, 'd'));
        benchmark::DoNotOptimize(bench.store->Commit());
    }
}
BENCHMARK(BM_StoreTenWritesAndCommit)->Unit(benchmark::kMicrosecond);

/// For reference: a commit plus the sync to disk that Flush adds.
void BM_StoreWriteAndFlush(benchmark::State& state) {
    BenchStore bench;
    int frame = 0;
    for (auto _ : state) {
        bench.store->SetInt("PlayerXP", ++frame);
        benchmark::DoNotOptimize(bench.store->Flush());
    }
}
BENCHMARK(BM_StoreWriteAndFlush)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

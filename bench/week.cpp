// A week of play, day by day (see bench/README.md): plays tests/playtests/week.play headless in
// this process, as `supermarket --headless --playtest` would, and at the end of each day (each
// "# --- Day N" line of the script, and its end) prints the resident memory, the save (the bytes
// of its file, of its write-ahead log, which grows to its fold point and starts again, and of the
// values it holds) and the headless frames of that day (median and 99th percentile of the
// frames' own work, scene loads included). A week that keeps its memory, its
// save and its frames flat prints seven lines of about the same figures.
//
//   bench_week [SCRIPT]     (tests/playtests/week.play by default)

#include "app/Playtest.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/DeviceClock.hpp"
#include "engine/platform/FrameAllocator.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"
#include "game/scenes/Scenes.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// VmRSS of this process in KiB, from /proc (0 where there is none).
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

std::uintmax_t FileBytes(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

/// What the save holds: its keys and values, as text.
std::size_t DataBytes() {
    std::size_t bytes = 0;
    for (const engine::StoreEntry& entry : engine::Prefs::Store().Entries())
        bytes += entry.key.size() + (entry.value.type == engine::StoreValueType::String ? entry.value.stringValue.size() : 4);
    return bytes;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const fs::path script = argc > 1 ? fs::path(argv[1]) : fs::path(SUPERMARKET_CONTENT_DIR) / "../tests/playtests/week.play";
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "bench_week: cannot read %s\n", script.string().c_str());
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    engine::KeepFreedMemoryForFrames(); // as the game's main does
    engine::DeviceClock::Fix(engine::LocalDateTime{2026, 12, 24, 10, 0, 0});
    const fs::path folder = fs::temp_directory_path() / ("supermarket-week-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const engine::DataFolderResult prepared = engine::DataFolder::Prepare(folder);
    if (!prepared.ok()) {
        std::fprintf(stderr, "bench_week: %s\n", prepared.error.c_str());
        return 2;
    }
    const fs::path saveFile = engine::DataFolder::SaveFile(prepared.path);
    engine::StoreOpenResult opened = engine::KeyValueStore::Open(saveFile);
    if (!opened.ok()) {
        std::fprintf(stderr, "bench_week: %s\n", opened.error.c_str());
        return 2;
    }
    engine::Prefs::Use(opened.store.get());
    engine::Settings::Load(SUPERMARKET_CONTENT_DIR);
    engine::Analytics::SetOutput(prepared.path / "analytics.jsonl");
    engine::Log::SetConsoleEnabled(false);

    int failed = 0;
    {
        engine::Engine engine;
        engine::Random::InitState(5);
        // As the game's headless run: downloads land in the frame they were asked in, and each
        // frame's saves are committed at its end.
        Clock::time_point frameStart;
        std::vector<double> frameMs;
        engine.AddSystem(engine::FramePhase::EarlyUpdate, [&frameStart] {
            frameStart = Clock::now();
            engine::HttpClient& http = engine::HttpClient::Instance();
            const auto end = Clock::now() + std::chrono::seconds(10);
            while (http.PendingCount() > http.ReadyCount() && Clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            http.DeliverCompleted();
        });
        engine.AddSystem(engine::FramePhase::EndOfFrame, [&] {
            engine::Prefs::Commit();
            frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        });
        game::RegisterScenes();
        engine::SceneManager::LoadScene(game::ConsentScene);

        std::printf("%-4s %13s %11s %10s %11s %16s %13s %7s\n", "day", "resident KiB", "save file B", "save log B",
                    "saved data B", "frame median ms", "frame p99 ms", "frames");
        int day = 0;
        auto report = [&] {
            if (day > 0)
                std::printf("%-4d %13ld %11ju %10ju %12zu %16.4f %13.4f %7zu\n", day, ResidentKiB(), FileBytes(saveFile),
                            FileBytes(fs::path(saveFile).concat("-wal")), DataBytes(), Percentile(frameMs, 0.5),
                            Percentile(frameMs, 0.99), frameMs.size());
            std::fflush(stdout);
            frameMs.clear();
        };
        app::PlaytestSession session(engine);
        for (std::size_t i = 0; i < lines.size() && !failed; ++i) {
            if (lines[i].rfind("# --- Day ", 0) == 0) {
                report();
                ++day;
            }
            const std::string why = session.Play(lines[i]);
            if (!why.empty()) {
                report();
                std::printf("stopped in day %d, at line %zu of %s: %s\n", day, i + 1, script.string().c_str(), why.c_str());
                failed = 1;
            }
        }
        if (!failed) report();
        engine.Quit();
        engine.Frame();
    }
    engine::HttpClient::Instance().Shutdown();
    opened.store->Flush();
    engine::Prefs::Use(nullptr);
    engine::Analytics::SetOutput({});
    fs::remove_all(folder);
    return failed;
}

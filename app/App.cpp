#include "app/App.hpp"

#include "app/ContentLocation.hpp"
#include "app/Monkey.hpp"
#include "app/PlaytestRecorder.hpp"
#include "app/Window.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/StopRequest.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/DeviceClock.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/LogFile.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/SaveDump.hpp"
#include "engine/platform/Settings.hpp"
#include "game/scenes/Scenes.hpp"

#if __has_include("app/Playtest.hpp")
#include "app/Playtest.hpp"
#define SUPERMARKET_HAS_PLAYTEST 1
#endif

#include <chrono>
#include <memory>
#include <ostream>
#include <system_error>

namespace app {

namespace {

/// Moves the save file (and its log and journal) aside so the game starts empty.
bool MoveSaveAside(const std::filesystem::path& save, std::string& error) {
    namespace fs = std::filesystem;
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::path file = save;
        file += suffix;
        std::error_code ec;
        if (!fs::exists(file, ec)) continue;
        fs::path aside = save;
        aside += ".before-fresh-" + std::to_string(stamp) + suffix;
        fs::rename(file, aside, ec);
        if (ec) {
            error = "cannot move " + file.string() + " aside: " + ec.message();
            return false;
        }
    }
    return true;
}

/// Prints every stored key without changing anything: no folder or file is created, a
/// damaged file stays where it is.
int DumpSave(const Options& options, std::ostream& out, std::ostream& err) {
    // Locate, where Run uses Prepare: a dump must not bring a data folder into being.
    const engine::DataFolderResult folder = engine::DataFolder::Locate(options.dataDir);
    if (!folder.ok()) {
        err << "supermarket: " << folder.error << "\n";
        return 2;
    }
    const std::filesystem::path saveFile = engine::DataFolder::SaveFile(folder.path);
    std::error_code ec;
    // Tested before opening, so that a missing save gets its own exit code, 3, instead of the 2 of
    // a save that cannot be read.
    if (!std::filesystem::exists(saveFile, ec)) {
        err << "supermarket: there is no save file at " << saveFile.string() << "; nothing to print\n";
        return 3;
    }
    const engine::StoreOpenResult opened = engine::KeyValueStore::OpenReadOnly(saveFile);
    if (!opened.ok()) {
        err << "supermarket: " << opened.error << "\n";
        return 2;
    }
    out << engine::FormatSaveDump(*opened.store);
    return 0;
}

} // namespace

// Raises a flag and nothing more, as it is meant for signal handlers. The end-of-frame system in
// Run reads the flag and asks the engine to quit, so saving happens on the normal path.
void RequestStop() { engine::StopRequest::Raise(); }

int Run(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << UsageText();
        return 0;
    }
    if (options.dumpSave) return DumpSave(options, out, err);
    if (options.date) engine::DeviceClock::Fix(options.date);

    // Everything the command line names is checked before anything is written: a refused run
    // leaves the save, the log and an old recording as they were.
    const engine::DataFolderResult located = engine::DataFolder::Locate(options.dataDir);
    if (!located.ok()) {
        err << "supermarket: " << located.error << "\n";
        return 2;
    }
    if (!options.record.empty()) {
        if (const std::string problem = RecordTargetProblem(options.record, options.playtest, located.path);
            !problem.empty()) {
            err << "supermarket: " << problem << "\n";
            return 2;
        }
    }
    const bool windowed = !options.headless || !options.screenshot.empty();
    if (windowed && !app::DisplayAvailable()) {
        err << "supermarket: no display to open a window on (use --headless)\n";
        return 2;
    }
#ifndef SUPERMARKET_HAS_PLAYTEST
    if (!options.playtest.empty()) {
        err << "supermarket: this build has no playtest driver\n";
        return 2;
    }
#else
    std::string script;
    if (!options.playtest.empty() && !ReadPlaytestFile(options.playtest, script, err)) return 2;
#endif
    const ContentLocationResult content = LocateContent();
    if (!content.ok()) {
        err << "supermarket: " << content.error << "\n";
        return 2;
    }
    // Opened before anything happens, so a recording that cannot be written fails the start,
    // not the end of the play; the file itself is emptied only when the recording starts.
    std::unique_ptr<PlaytestRecorder> recorder;
    if (!options.record.empty()) {
        recorder = std::make_unique<PlaytestRecorder>(options.record);
        if (!recorder->ok()) {
            err << "supermarket: " << recorder->error() << "\n";
            return 2;
        }
    }

    const engine::DataFolderResult folder = engine::DataFolder::Prepare(options.dataDir);
    if (!folder.ok()) {
        err << "supermarket: " << folder.error << "\n";
        return 2;
    }
    // Before anything in the folder is touched: a second copy changes nothing of the first's.
    const engine::DataFolderLock folderLock(folder.path);
    if (!folderLock.ok()) {
        err << "supermarket: " << folderLock.error() << "\n";
        return 2;
    }
    if (!folderLock.warning().empty()) err << "supermarket: " << folderLock.warning() << "; playing on\n";
    const engine::LogFile logFile(folder.path);
    if (!logFile.ok()) err << "supermarket: " << logFile.error() << "; playing on without one\n";
    engine::Log::Info("Content from " + content.path.string());
    const std::filesystem::path saveFile = engine::DataFolder::SaveFile(folder.path);
    if (options.fresh) {
        std::string error;
        if (!MoveSaveAside(saveFile, error)) {
            err << "supermarket: " << error << "\n";
            return 2;
        }
    }
    engine::StoreOpenResult opened = engine::KeyValueStore::Open(saveFile);
    if (!opened.ok()) {
        err << "supermarket: " << opened.error << "\n";
        return 2;
    }
    engine::KeyValueStore& store = *opened.store;

    engine::Prefs::Use(&store);
    engine::Settings::Load(content.path);
    engine::Analytics::SetOutput(folder.path / "analytics.jsonl");
    int exitCode = 0;
    {
        // Play runs on the real clock; headless runs and screenshots on the stepped one, so
        // they come out the same every time.
        const bool realTime = windowed && options.screenshot.empty() && options.playtest.empty() && !options.monkey;
        engine::Engine engine(realTime ? std::unique_ptr<engine::Clock>(std::make_unique<engine::SystemClock>())
                                       : std::make_unique<engine::SteppedClock>());
        const std::uint64_t seed = options.seed.value_or(
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        engine::Random::InitState(seed);
        engine.AddSystem(engine::FramePhase::EarlyUpdate, [realTime] {
            engine::HttpClient& http = engine::HttpClient::Instance();
            // On the stepped clock a frame takes no real time, so a download (or the analytics
            // check) would land at a different frame every run; waiting for it keeps headless runs
            // repeatable. A stop
            // request ends the wait at once, on this frame and on the closing one.
            if (!realTime) {
                http.WaitUntilFinished(std::chrono::seconds(10));
                engine::Analytics::WaitForChecks(std::chrono::seconds(2));
            }
            http.DeliverCompleted();
        });
        engine.AddSystem(engine::FramePhase::EndOfFrame, [&engine] {
            engine::Prefs::Commit();
            if (engine::StopRequest::Raised()) engine.RequestQuit();
        });
        game::RegisterScenes();
        engine::SceneManager::LoadScene(game::ConsentScene);
        // The random player always writes down its moves, so that a break can be played again.
        const bool monkeyScriptOwned = options.monkey && !recorder;
        if (monkeyScriptOwned) {
            recorder = std::make_unique<PlaytestRecorder>(DefaultMonkeyScript(seed));
            if (!recorder->ok()) {
                err << "supermarket: " << recorder->error() << "\n";
                return 2;
            }
        }
        if (recorder) recorder->Start(engine, seed);
        MonkeyOptions monkey;
        if (options.monkey) {
            monkey.seconds = *options.monkey;
            monkey.seed = seed;
            monkey.script = monkeyScriptOwned ? DefaultMonkeyScript(seed) : options.record;
            monkey.dataDir = options.dataDir;
            monkey.fresh = options.fresh;
            monkey.keepScreen = windowed;
            engine::Log::SetConsoleEnabled(false); // its report is what it prints; the log file keeps the rest
        }

        if (windowed) {
            app::WindowOptions window;
            window.seconds = options.seconds;
            window.screenshot = options.screenshot;
            window.width = options.windowWidth;
            window.height = options.windowHeight;
#ifdef SUPERMARKET_HAS_PLAYTEST
            if (!options.playtest.empty())
                window.driver = [&](engine::Engine& e) { return RunPlaytestScript(e, script, err, recorder.get()); };
            if (options.monkey) window.driver = [&](engine::Engine& e) { return RunMonkey(e, monkey, *recorder, err); };
#endif
            exitCode = app::RunWindow(engine, window);
        } else if (!options.playtest.empty()) {
#ifdef SUPERMARKET_HAS_PLAYTEST
            exitCode = RunPlaytestScript(engine, script, err, recorder.get());
#endif
        } else if (options.monkey) {
#ifdef SUPERMARKET_HAS_PLAYTEST
            exitCode = RunMonkey(engine, monkey, *recorder, err);
#endif
        } else {
            engine.RunFor(options.seconds.value_or(10.0));
        }
        if (recorder && !recorder->Finish()) {
            err << "supermarket: " << recorder->error() << "\n";
            exitCode = exitCode == 0 ? 2 : exitCode;
        }
        if (options.monkey) engine::Log::SetConsoleEnabled(true);
        if (monkeyScriptOwned && exitCode == 0) {
            std::error_code ec;
            std::filesystem::remove(monkey.script, ec); // nothing broke: nothing to play again
        }
        engine.Quit();
        engine.Frame(); // lets OnApplicationQuit's writes reach the end-of-frame commit
    }
    engine::HttpClient::Instance().Shutdown();
    if (!store.Flush()) {
        err << "supermarket: saving to " << saveFile.string() << " failed\n";
        exitCode = exitCode == 0 ? 2 : exitCode;
    }
    engine::Prefs::Use(nullptr);
    engine::Analytics::SetOutput({});
    return exitCode;
}

} // namespace app

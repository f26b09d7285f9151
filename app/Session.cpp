#include "app/Session.hpp"

#include "app/ContentLocation.hpp"
#include "app/Playtest.hpp"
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
#include "engine/platform/PersistentStorage.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"
#include "game/scenes/Scenes.hpp"

#include <chrono>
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

} // namespace

Session::Session(const Options& options, std::ostream& err) : options_(options), err_(err) {}

Session::~Session() {
    if (!finished_) Finish(0);
    engine_.reset();
    // A run refused after its save was opened leaves no dangling store behind.
    if (store_ && &engine::Prefs::Store() == store_.get()) engine::Prefs::Use(nullptr);
}

std::unique_ptr<Session> Session::Start(const Options& options, std::ostream& err, int& exitCode) {
    std::unique_ptr<Session> session(new Session(options, err));
    exitCode = session->Open();
    if (exitCode != 0) {
        session->finished_ = true; // nothing ran: nothing to finish
        return nullptr;
    }
    return session;
}

int Session::Open() {
    const Options& options = options_;
    std::ostream& err = err_;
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
    windowed_ = !options.headless || !options.screenshot.empty();
    if (windowed_ && !app::DisplayAvailable()) {
        err << "supermarket: no display to open a window on (use --headless)\n";
        return 2;
    }
    if (!options.playtest.empty() && !ReadPlaytestFile(options.playtest, script_, err)) return 2;
    const ContentLocationResult content = LocateContent();
    if (!content.ok()) {
        err << "supermarket: " << content.error << "\n";
        return 2;
    }
    // Opened before anything happens, so a recording that cannot be written fails the start,
    // not the end of the play; the file itself is emptied only when the recording starts.
    if (!options.record.empty()) {
        recorder_ = std::make_unique<PlaytestRecorder>(options.record);
        if (!recorder_->ok()) {
            err << "supermarket: " << recorder_->error() << "\n";
            return 2;
        }
    }

    const engine::DataFolderResult folder = engine::DataFolder::Prepare(options.dataDir);
    if (!folder.ok()) {
        err << "supermarket: " << folder.error << "\n";
        return 2;
    }
    // Before anything in the folder is touched: a second copy changes nothing of the first's.
    folderLock_ = std::make_unique<engine::DataFolderLock>(folder.path);
    if (!folderLock_->ok()) {
        err << "supermarket: " << folderLock_->error() << "\n";
        return 2;
    }
    if (!folderLock_->warning().empty()) err << "supermarket: " << folderLock_->warning() << "; playing on\n";
    logFile_ = std::make_unique<engine::LogFile>(folder.path);
    if (!logFile_->ok()) err << "supermarket: " << logFile_->error() << "; playing on without one\n";
    engine::Log::Info("Content from " + content.path.string());
    saveFile_ = engine::DataFolder::SaveFile(folder.path);
    if (options.fresh) {
        std::string error;
        if (!MoveSaveAside(saveFile_, error)) {
            err << "supermarket: " << error << "\n";
            return 2;
        }
    }
    engine::StoreOpenResult opened = engine::KeyValueStore::Open(saveFile_);
    if (!opened.ok()) {
        err << "supermarket: " << opened.error << "\n";
        return 2;
    }
    store_ = std::move(opened.store);

    engine::Prefs::Use(store_.get());
    engine::Settings::Load(content.path);
    engine::Analytics::SetOutput(folder.path / "analytics.jsonl");

    // Play runs on the real clock; headless runs and screenshots on the stepped one, so
    // they come out the same every time.
    realTime_ = windowed_ && options.screenshot.empty() && options.playtest.empty() && !options.monkey;
    engine_ = std::make_unique<engine::Engine>(realTime_ ? std::unique_ptr<engine::Clock>(std::make_unique<engine::SystemClock>())
                                                         : std::make_unique<engine::SteppedClock>());
    engine::Engine& engine = *engine_;
    seed_ = options.seed.value_or(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine::Random::InitState(seed_);
    engine.AddSystem(engine::FramePhase::EarlyUpdate, [realTime = realTime_] {
        engine::HttpClient& http = engine::HttpClient::Instance();
        // On the stepped clock a frame takes no real time, so a download (or the analytics
        // check) would land at a different frame every run; waiting for it keeps headless runs
        // repeatable. A stop request ends the wait at once, on this frame and on the closing one.
        if (!realTime) {
            http.WaitUntilFinished(std::chrono::seconds(10));
            engine::Analytics::WaitForChecks(std::chrono::seconds(2));
        }
        http.DeliverCompleted();
    });
    engine.AddSystem(engine::FramePhase::EndOfFrame, [&engine, store = store_.get()] {
        const bool changed = store->PendingCount() > 0;
        engine::Prefs::Commit();
        if (changed) engine::PersistentStorage::Changed();
        if (engine::StopRequest::Raised()) engine.RequestQuit();
    });
    game::RegisterScenes();
    engine::SceneManager::LoadScene(game::ConsentScene);
    // The random player always writes down its moves, so that a break can be played again.
    monkeyScriptOwned_ = options.monkey && !recorder_;
    if (monkeyScriptOwned_) {
        recorder_ = std::make_unique<PlaytestRecorder>(DefaultMonkeyScript(seed_));
        if (!recorder_->ok()) {
            err << "supermarket: " << recorder_->error() << "\n";
            return 2;
        }
    }
    if (recorder_) recorder_->Start(engine, seed_);
    if (options.monkey) {
        monkey_.seconds = *options.monkey;
        monkey_.seed = seed_;
        monkey_.script = monkeyScriptOwned_ ? DefaultMonkeyScript(seed_) : options.record;
        monkey_.dataDir = options.dataDir;
        monkey_.fresh = options.fresh;
        monkey_.keepScreen = windowed_;
        engine::Log::SetConsoleEnabled(false); // its report is what it prints; the log file keeps the rest
    }
    return 0;
}

bool Session::Keep() {
    if (!store_) return false;
    engine::Prefs::Commit();
    const bool saved = store_->Flush();
    if (!saved) engine::Log::Error("Saving to " + saveFile_.string() + " failed");
    engine::PersistentStorage::Keep();
    return saved;
}

int Session::Finish(int exitCode) {
    if (finished_) return exitCode;
    finished_ = true;
    if (recorder_ && !recorder_->Finish()) {
        err_ << "supermarket: " << recorder_->error() << "\n";
        exitCode = exitCode == 0 ? 2 : exitCode;
    }
    if (options_.monkey) engine::Log::SetConsoleEnabled(true);
    if (monkeyScriptOwned_ && exitCode == 0) {
        std::error_code ec;
        std::filesystem::remove(monkey_.script, ec); // nothing broke: nothing to play again
    }
    engine_->Quit();
    engine_->Frame(); // lets OnApplicationQuit's writes reach the end-of-frame commit
    engine_.reset();
    engine::HttpClient::Instance().Shutdown();
    if (!store_->Flush()) {
        err_ << "supermarket: saving to " << saveFile_.string() << " failed\n";
        exitCode = exitCode == 0 ? 2 : exitCode;
    }
    engine::PersistentStorage::Keep();
    engine::Prefs::Use(nullptr);
    engine::Analytics::SetOutput({});
    return exitCode;
}

} // namespace app

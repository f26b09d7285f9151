#pragma once

#include "app/CommandLine.hpp"
#include "app/Monkey.hpp"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace engine {
class DataFolderLock;
class Engine;
class KeyValueStore;
class LogFile;
} // namespace engine

namespace app {

class PlaytestRecorder;

/// One run of the game, on the heap so that whoever drives its frames can hold it: a loop that
/// plays it to its end (the desktop), or the browser's frame callback, which calls back long
/// after main has returned. Holds the data folder's lock, the log, the save and the engine with
/// its first scene requested.
class Session {
public:
    /// Starts a run as the options say. Everything the options name is checked before anything
    /// is written. Null when refused, with one line on `err` and `exitCode` set (2).
    static std::unique_ptr<Session> Start(const Options& options, std::ostream& err, int& exitCode);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::Engine& engine() { return *engine_; }
    const Options& options() const { return options_; }
    /// The run shows a window (play, or a screenshot).
    bool windowed() const { return windowed_; }
    /// The run is on the real clock (play in a window); else on the stepped one.
    bool realTime() const { return realTime_; }
    /// The playtest script's text; empty without --playtest.
    const std::string& script() const { return script_; }
    /// The recorder of --record or of the random player; null without either.
    PlaytestRecorder* recorder() { return recorder_.get(); }
    const MonkeyOptions& monkey() const { return monkey_; }

    /// Commits what the game has written and makes it durable now, then hands it to the
    /// platform's persistent storage (a page that is hidden or closing); the game goes on.
    /// False when saving failed (an error line says why).
    bool Keep();

    /// Ends the run that ended with `exitCode`: the recording closed, OnApplicationQuit's writes
    /// committed, downloads abandoned, the save flushed. Returns the run's exit code: `exitCode`,
    /// or 2 when the recording or the save could not be written.
    int Finish(int exitCode);

private:
    Session(const Options& options, std::ostream& err);
    int Open(); ///< Start's work; 0 or the exit code of a refusal

    Options options_;
    std::ostream& err_;
    bool windowed_ = false;
    bool realTime_ = false;
    bool monkeyScriptOwned_ = false;
    bool finished_ = false;
    std::string script_;
    std::uint64_t seed_ = 0;
    MonkeyOptions monkey_;
    std::filesystem::path saveFile_;
    // Destroyed in reverse: the engine first, the lock of the data folder last.
    std::unique_ptr<PlaytestRecorder> recorder_;
    std::unique_ptr<engine::DataFolderLock> folderLock_;
    std::unique_ptr<engine::LogFile> logFile_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace app

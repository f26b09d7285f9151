#include "app/Playtest.hpp"

#include "app/PlaytestDriver.hpp"

#include <exception>
#include <optional>
#include <ostream>

namespace app {

namespace {

/// Reads and plays one line: nothing when it held, else the reason it did not.
std::optional<std::string> PlayLine(playtest::Driver& driver, std::string_view line) {
    try {
        driver.Run(playtest::ReadCommand(line));
    } catch (const playtest::LineFailure& failure) {
        return failure.reason;
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

/// A script played a line at a time, so that whoever drives the run decides what comes between
/// two lines.
class ScriptRun {
public:
    ScriptRun(engine::Engine& engine, std::string_view script, PlaytestRecorder* recorder)
        : driver_(engine, recorder), script_(script) {}

    /// Plays the next line; false once the run is over and `out` has been told how it ended.
    bool PlayNext(std::ostream& out) {
        constexpr std::size_t npos = std::string_view::npos;
        const std::size_t newline = script_.find('\n', start_);
        const std::string_view line = script_.substr(start_, newline == npos ? npos : newline - start_);
        ++lineNumber_;
        if (!playtest::Trim(playtest::StripComment(line)).empty()) ++commands_;
        if (const auto failure = PlayLine(driver_, line)) {
            out << "line " << lineNumber_ << ": " << *failure << "\n";
            code_ = 1;
            return false;
        }
        if (newline == npos) {
            out << "playtest passed: " << commands_ << " commands\n";
            return false;
        }
        start_ = newline + 1;
        return true;
    }

    /// What RunPlaytestScript returns once the run is over.
    int code() const { return code_; }

private:
    playtest::Driver driver_;
    std::string_view script_;
    std::size_t start_ = 0;
    int lineNumber_ = 0;
    int commands_ = 0;
    int code_ = 0;
};

} // namespace

int RunPlaytestScript(engine::Engine& engine, std::string_view script, std::ostream& out, PlaytestRecorder* recorder) {
    // A script that checks nothing must not pass as if it had.
    if (!playtest::HasCommand(script)) {
        out << "playtest: the script has no commands\n";
        return 2;
    }
    if (const std::string cut = playtest::CutRecordingProblem(script); !cut.empty()) {
        out << "playtest: the script " << cut << "\n";
        return 2;
    }
    ScriptRun run(engine, script, recorder);
    while (run.PlayNext(out)) {
    }
    return run.code();
}

int RunPlaytest(engine::Engine& engine, const std::filesystem::path& script, std::ostream& out,
                PlaytestRecorder* recorder) {
    std::string text;
    if (!ReadPlaytestFile(script, text, out)) return 2;
    return RunPlaytestScript(engine, text, out, recorder);
}

struct PlaytestSession::State {
    explicit State(engine::Engine& engine, PlaytestRecorder* recorder) : driver(engine, recorder) {}
    playtest::Driver driver;
};

PlaytestSession::PlaytestSession(engine::Engine& engine, PlaytestRecorder* recorder)
    : state_(std::make_unique<State>(engine, recorder)) {}

PlaytestSession::~PlaytestSession() = default;

std::string PlaytestSession::Play(std::string_view line) { return PlayLine(state_->driver, line).value_or(""); }

const Invariants* PlaytestSession::invariants() const { return state_->driver.invariants(); }

} // namespace app

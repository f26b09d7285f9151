#include "app/Playtest.hpp"

#include "app/PlaytestDriver.hpp"

#include <exception>
#include <optional>
#include <ostream>

namespace app {

namespace {

/// Reads and plays one line to its end: nothing when it held, else the reason it did not.
std::optional<std::string> PlayLineNow(playtest::Driver& driver, std::string_view line) {
    try {
        driver.RunNow(playtest::ReadCommand(line));
    } catch (const playtest::LineFailure& failure) {
        return failure.reason;
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

} // namespace

/// A script played a line at a time, each line a frame at a time.
struct PlaytestRun::State {
    State(engine::Engine& engine, std::string_view script, std::ostream& out, PlaytestRecorder* recorder)
        : driver(engine, recorder), script(script), out(out) {}
    ~State() {
        if (root) root.destroy();
    }

    /// Plays every line, and tells `out` how the run ended.
    engine::Task Play() {
        constexpr std::size_t npos = std::string_view::npos;
        int lineNumber = 0;
        int commands = 0;
        for (std::size_t start = 0;;) {
            const std::size_t newline = script.find('\n', start);
            const std::string_view line = script.substr(start, newline == npos ? npos : newline - start);
            ++lineNumber;
            if (!playtest::Trim(playtest::StripComment(line)).empty()) ++commands;
            std::optional<std::string> failure;
            try {
                const playtest::Command command = playtest::ReadCommand(line);
                co_await driver.Run(command);
            } catch (const playtest::LineFailure& f) {
                failure = f.reason;
            } catch (const std::exception& e) {
                failure = e.what();
            }
            if (failure) {
                out << "line " << lineNumber << ": " << *failure << "\n";
                code = 1;
                co_return;
            }
            if (newline == npos) break;
            start = newline + 1;
        }
        out << "playtest passed: " << commands << " commands\n";
    }

    playtest::Driver driver;
    std::string_view script;
    std::ostream& out;
    std::coroutine_handle<engine::Task::promise_type> root;
    bool started = false;
    bool over = false;
    int code = 0;
};

PlaytestRun::PlaytestRun(engine::Engine& engine, std::string_view script, std::ostream& out, PlaytestRecorder* recorder) {
    // A script that checks nothing must not pass as if it had.
    if (!playtest::HasCommand(script)) {
        out << "playtest: the script has no commands\n";
        code_ = 2;
        return;
    }
    if (const std::string cut = playtest::CutRecordingProblem(script); !cut.empty()) {
        out << "playtest: the script " << cut << "\n";
        code_ = 2;
        return;
    }
    state_ = std::make_unique<State>(engine, script, out, recorder);
}

PlaytestRun::~PlaytestRun() = default;

bool PlaytestRun::Step() {
    if (!state_ || state_->over) return false;
    State& s = *state_;
    if (!s.started) {
        s.started = true;
        s.root = s.Play().release();
        engine::detail::Resume(s.root);
    } else {
        s.driver.RunWaitingFrame();
    }
    if (!s.root.done()) return true;
    s.over = true;
    code_ = s.code;
    return false;
}

int RunPlaytestScript(engine::Engine& engine, std::string_view script, std::ostream& out, PlaytestRecorder* recorder) {
    PlaytestRun run(engine, script, out, recorder);
    while (run.Step()) {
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

std::string PlaytestSession::Play(std::string_view line) { return PlayLineNow(state_->driver, line).value_or(""); }

const Invariants* PlaytestSession::invariants() const { return state_->driver.invariants(); }

} // namespace app

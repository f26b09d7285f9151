#pragma once

// The random player (--monkey SECONDS): an impatient, curious player that, every few frames,
// does one thing a player could do now in whatever scene is up: presses or double-taps a
// widget, taps a random point or an object in view, walks, looks round, walks up to something
// and aims at it, presses E, Q, X or Esc, types into a focused field, drags a slider, scrolls
// a list, taps on the loading screen, or waits a little; every few minutes the game is flushed
// and started again. After each frame it checks the invariants (app/Invariants.hpp). Its moves
// go through the playtest driver, and what reaches the game is recorded as a playtest script,
// so the first break stops it with a report that names the seed, the frame, what broke and
// the script that replays it to the same break.

#include <cstdint>
#include <filesystem>
#include <iosfwd>

namespace engine {
class Engine;
}

namespace app {

class PlaytestRecorder;

struct MonkeyOptions {
    double seconds = 60.0;             ///< game time to play
    std::uint64_t seed = 0;            ///< the game's and the player's random choices
    std::filesystem::path script;      ///< where the recorder writes the script (for the report)
    std::filesystem::path dataDir;     ///< the data folder played on (for the report)
    bool fresh = false;                ///< the play began from an empty save
    bool keepScreen = false;           ///< play on the window's own size (a window run)
};

/// Game seconds between two restarts, at least and at most. A restart starts the day afresh, so
/// the longest gap outlasts a whole day (17 minutes) and now and then the next day is reached.
inline constexpr double MonkeyRestartMinSec = 240.0;
inline constexpr double MonkeyRestartMaxSec = 1800.0;

/// Plays as the random player for `options.seconds` of game time from the engine's current
/// frame, recording through `recorder` (started already). 0 when every invariant held to the
/// end (or the game was stopped by a signal); 1 after writing the report of the first break
/// to `out`.
int RunMonkey(engine::Engine& engine, const MonkeyOptions& options, PlaytestRecorder& recorder, std::ostream& out);

/// The script's name when none is given: monkey-SEED.play in the current folder.
std::filesystem::path DefaultMonkeyScript(std::uint64_t seed);

} // namespace app

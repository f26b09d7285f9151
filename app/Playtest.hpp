#pragma once

// A scripted player for headless runs: one command a line, played through the same input
// path a finger, mouse or keyboard uses, so a panel that blocks input blocks the script too.
//
//   seed N                     seed the random generator
//   load N                     load scene N (build index) at once
//   restart                    as if the game were closed and opened again: the store is
//                              flushed and read back from its file, and the active scene loads anew
//   set KEY int|float|string VALUE   store a value (a string is the rest of the line as written)
//   wait SECONDS               run the frame loop that long
//   aim PATH                   turn the player's view (look area drags, else right-button
//                              mouse look) until the object's centre is under the view centre
//   walk PATH                  walk the player (joystick, else W/A/S/D) until it stands within
//                              reach (1.5 m, horizontally) of the object
//   turn DEGREES               one look stroke turning the view right (negative: left), from
//                              -360 to 360; a stroke kept on screen may turn less
//   press PATH                 touch down and up on a widget; it must be shown, interactable
//                              and not covered
//   hold PATH SECONDS          touch down on a widget, wait, touch up
//   tap PATH                   touch down and up where the object appears through the main camera
//   slide PATH F1 F2 ...       touch a slider's track at fraction F1 (0 left end, 1 right end),
//                              move to each further fraction, one frame apart, and lift
//   type PATH TEXT             touch an input field, type TEXT (the rest of the line), press Return
//   key NAME SECONDS           hold a key ("W", "Space", "UpArrow", "Alpha1", ...)
//   until CONDITION within SECONDS   run frames until the condition holds; fail at the limit
//   frames N                   run N frames
//   screen WIDTH HEIGHT        size the headless screen in pixels
//   input EVENT                queue one raw input event as the window would (what --record
//                              writes): key NAME down|up, button 0|1|2 down|up, move X Y,
//                              motion DX DY, touch FINGER began|moved|stationary|ended|canceled X Y,
//                              text "TEXT", release
//   expect CONDITION           fail unless the condition holds now
//   invariants                 from here on, check after every frame what must hold in any play
//                              (app/Invariants.hpp); the first that breaks fails the line
//
// Conditions: `key KEY OP VALUE` (OP = != < <= > >=; compared as the key's stored type; VALUE
// `absent` tests presence; an absent key is only != a value), `active PATH true|false`,
// `text PATH "TEXT"` (a label, input field or world text on the object, else a label below
// it), `log "TEXT"` (a line with exactly this text was logged since the script started),
// `at PATH KEY` (the object's world position is the floats stored under KEY_x, KEY_y and
// KEY_z, within 1 cm), `latin none [but WORD ...]` (no label drawn on the screen, word on a
// picture there or sign in the world shows a word of two or more Latin letters, but the words
// named: a game played in Arabic shows no English). Arabic in a TEXT is written in logical
// order, as the translation sheet holds it; it is compared shaped, as the game shows it.
//
// PATH `@pointer` in `walk` and `aim` follows the tutorial rather than naming an object: `walk`
// goes by each pointer the tutorial shows now, in its stage's order (a marker at a door first),
// and `aim` looks at what the last of them marks: the nearest glowing object within 2.5 m of
// its tip (the tutorial makes the first boxes and the price tags glow), else the first thing
// straight below the tip.
//
// Every duration (SECONDS) is a finite number from 0 to 86400, a day.
//
// PATH is object names joined by '/' from a root object of any loaded scene, inactive objects
// included. Quote a path or value that holds spaces ("Canvas/Hand Button"); inside quotes \" is
// a quote, \\ a backslash and \n a line break. `#` at the start of a word begins a comment,
// except in the text of `set ... string` and `type`, which is taken as written.
//
// The reader is PlaytestReader.cpp; the driver that plays what it reads is PlaytestDriver.hpp and
// the files it names; this file's .cpp runs a script and reports.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace app {

/// The PATH that stands for the pointers the tutorial shows.
inline constexpr std::string_view TutorialPointerPath = "@pointer";

class Invariants;
class PlaytestRecorder;

/// Reach of `walk`: the most horizontal distance, metres, from the player to the object.
inline constexpr float PlaytestReachMetres = 1.5f;
/// `aim` holds once the view's centre line passes within this angle of the object's centre.
inline constexpr float PlaytestAimToleranceDeg = 0.5f;

/// Runs the script file: 0 when every line held; 1 after writing "line N: reason" to `out`
/// for the first line that failed (a malformed line or unknown command included); 2, with one
/// line to `out`, when ReadPlaytestFile refuses it.
/// A `recorder` is told of the commands that change state without input.
int RunPlaytest(engine::Engine& engine, const std::filesystem::path& script, std::ostream& out,
                PlaytestRecorder* recorder = nullptr);

/// Reads a script file into `text` to play with RunPlaytestScript: false, after one line to
/// `out`, when it cannot be read, is a folder, is empty, holds no command, or is a recording
/// (it starts with the recorder's header) that lacks the recorder's closing line.
bool ReadPlaytestFile(const std::filesystem::path& script, std::string& text, std::ostream& out);

/// Runs a script given as text, with the same results as RunPlaytest (2 when it holds no
/// command or is a recording cut short).
int RunPlaytestScript(engine::Engine& engine, std::string_view script, std::ostream& out,
                      PlaytestRecorder* recorder = nullptr);

/// A script played a frame at a time by whoever runs the frames: RunPlaytestScript's loop, or
/// the browser's frame callback, which must not block. Each Step runs the frame the script waits
/// for and plays on until it waits for the next one. The script's text must outlive the run.
class PlaytestRun {
public:
    /// Refuses, as RunPlaytestScript does (code 2, one line to `out`), a script with no command
    /// or a recording cut short; Step then plays nothing.
    PlaytestRun(engine::Engine& engine, std::string_view script, std::ostream& out,
                PlaytestRecorder* recorder = nullptr);
    ~PlaytestRun();
    PlaytestRun(const PlaytestRun&) = delete;
    PlaytestRun& operator=(const PlaytestRun&) = delete;

    /// Plays on to the script's next frame (the first call plays up to its first frame, each
    /// later one runs a frame first); false once the run is over and `out` was told how.
    bool Step();
    /// RunPlaytestScript's result, once Step has returned false.
    int code() const { return code_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    int code_ = 0;
};

/// One driver kept from line to line, for a player that makes the script up as it goes (the
/// random player): what a line leaves (a held key, the log since the first line, the invariants)
/// carries over to the next.
class PlaytestSession {
public:
    explicit PlaytestSession(engine::Engine& engine, PlaytestRecorder* recorder = nullptr);
    ~PlaytestSession();
    PlaytestSession(const PlaytestSession&) = delete;
    PlaytestSession& operator=(const PlaytestSession&) = delete;

    /// Plays one line; empty when it held, else the reason it did not (what RunPlaytestScript
    /// writes after "line N: ").
    std::string Play(std::string_view line);
    /// The invariants an `invariants` line turned on; null before one was played.
    const Invariants* invariants() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Reads a script without playing it: 0 when every line is a well-formed command; 1 after
/// writing "line N: reason" to `out` for the first that is not. What only playing can tell
/// (a path with no object, an unknown key name, a scene that does not load) is not checked.
int ReadPlaytestScript(std::string_view script, std::ostream& out);

} // namespace app

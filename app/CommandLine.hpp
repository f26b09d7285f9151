#pragma once

#include "engine/platform/DeviceClock.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The longest run --seconds asks for, and the longest wait of a playtest line: a day.
inline constexpr double MaxRunSeconds = 86400.0;

/// What the command line asked for.
struct Options {
    bool headless = false;
    std::filesystem::path dataDir;      ///< empty: the per-user data folder
    std::optional<double> seconds;      ///< how long to run; headless default 10 s
    bool dumpSave = false;
    bool fresh = false;                 ///< start from an empty save (needs --data-dir)
    std::filesystem::path playtest;
    std::optional<double> monkey;       ///< play as the random player for this many game seconds
    std::filesystem::path record;       ///< write what the player does here as a playtest script
    std::filesystem::path screenshot;
    std::optional<std::uint64_t> seed;
    std::optional<engine::LocalDateTime> date; ///< the device's date and time for this run; none: the system's
    int windowWidth = 1280;             ///< pixels, --size WxH
    int windowHeight = 720;
    bool help = false;
};

/// Parsed options, or the one-line reason they could not be parsed.
struct ParseResult {
    Options options;
    std::string error;
    bool ok() const { return error.empty(); }
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

/// The --help text.
std::string UsageText();

} // namespace app

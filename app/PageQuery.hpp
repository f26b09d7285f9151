#pragma once

// A page's address stands in for the command line and the environment: `?seed=7&fresh` asks
// for what --seed 7 --fresh would, and every other parameter is a setting (`?sheet_host=...`
// overrides sheet_host as SUPERMARKET_SHEET_HOST does on the desktop).

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

/// What a page's query asks for.
struct PageQuery {
    /// Command-line arguments for ParseCommandLine.
    std::vector<std::string> arguments;
    /// Settings by name, in the order given (a later one of the same name wins).
    std::vector<std::pair<std::string, std::string>> settings;
    /// One sentence when a parameter could not be read; the rest is read as well as it can be.
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Where the page puts the playtest a query names (web/playtest.js fetches it there), and the
/// in-memory folders its runs keep their saves in.
inline constexpr const char* PagePlaytestFolder = "/playtests";
inline constexpr const char* PagePlaytestData = "/playtest-data";

/// Reads `query` (with or without its leading '?'; names and values %-escaped, '+' a space).
/// The page's options are seed, date (values), fresh (no value, or 1/true/yes, 0/false/no),
/// which starts over in `dataFolder`, and playtest=NAME, which plays the site's
/// playtests/NAME.play on a fresh save of its own in memory (fresh is then not needed).
PageQuery ReadPageQuery(std::string_view query, const std::filesystem::path& dataFolder);

} // namespace app

/*
 * Renames files to free, time-stamped names in the same folder, reporting failure through an empty
 * path and the caller's error string. MoveAside takes the main file first, then its side files
 * under the same new base name. MoveLogAside moves a single log and leaves its database where it
 * is.
 */
#include "engine/platform/SaveFileAside.hpp"

#include <ctime>
#include <system_error>

namespace engine {
namespace {

std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

/// "20250131T235959Z": UTC, sortable, safe in file names.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

} // namespace

std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    // The stamp counts whole seconds, so a second move within one second gets "-2", the next "-3".
    // A leftover "-wal" also rules a name out, since it would otherwise be paired with the wrong
    // database.
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);

    fs::rename(file, target, ec);
    if (ec) {
        error = "could not rename it to " + Quoted(target) + ": " + ec.message();
        return {};
    }
    // A write-ahead log left behind would be replayed into the fresh file, so it moves too;
    // an empty one (SQLite makes it on opening) holds nothing and is removed.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path side = file.string() + suffix;
        if (!fs::exists(side, ec)) continue;
        // If the size cannot be read or the removal fails, control falls through to the rename.
        if (fs::is_regular_file(side, ec) && fs::file_size(side, ec) == 0 && !ec && fs::remove(side, ec)) continue;
        // SQLite looks for a log under the database's name plus the suffix, so the moved pair
        // still belongs together.
        fs::rename(side, target + suffix, ec);
        if (ec) {
            // The main file has already moved by now, so an empty result does not mean that
            // nothing changed.
            error = "moved it to " + Quoted(target) + " but could not move " + Quoted(side) + ": " + ec.message();
            return {};
        }
    }
    return target;
}

std::filesystem::path MoveLogAside(const std::filesystem::path& log, std::string& error) {
    namespace fs = std::filesystem;
    const std::string base = log.string() + ".foreign-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(log, target, ec);
    if (ec) {
        error = "could not rename it to " + Quoted(target) + ": " + ec.message();
        return {};
    }
    return target;
}

} // namespace engine

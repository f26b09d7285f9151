/*
 * Finds the folder for the game's data and, on request, creates it. DefaultPath derives a path
 * from the environment, Locate makes the chosen path absolute, and Prepare builds on Locate by
 * creating the folder and testing access. Problems they detect come back as a sentence in the
 * result.
 */
#include "engine/platform/DataFolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace engine {
namespace {

constexpr const char* kFolderName = "supermarket";

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

} // namespace

std::filesystem::path DataFolder::DefaultPath() {
    // Relative values of XDG_DATA_HOME are invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::filesystem::path(xdg) / kFolderName;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / kFolderName;
    return {};
}

DataFolderResult DataFolder::Locate(const std::filesystem::path& overridePath) {
    namespace fs = std::filesystem;
    fs::path folder = overridePath.empty() ? DefaultPath() : overridePath;
    if (folder.empty())
        return {{}, "No data folder: neither XDG_DATA_HOME nor HOME is set; pass a folder with --data-dir."};

    std::error_code ec;
    // From /home/x, "a/../b" becomes /home/x/b; this works on the text alone and resolves no
    // symlinks. On failure the path stays as given.
    if (const fs::path absolute = fs::absolute(folder, ec); !ec) folder = absolute.lexically_normal();

    // A path that does not exist yet is no error here, since Prepare creates it.
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        return {folder, "The data folder " + Quoted(folder) + " exists but is not a folder."};
    return {folder, {}};
}

DataFolderResult DataFolder::Prepare(const std::filesystem::path& overridePath) {
    namespace fs = std::filesystem;
    DataFolderResult located = Locate(overridePath);
    if (!located.ok()) return located;
    const fs::path folder = located.path;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return {folder, "Cannot create the data folder " + Quoted(folder) + ": " + ec.message() + "."};
    if (!fs::is_directory(folder, ec))
        return {folder, "The data folder " + Quoted(folder) + " could not be created as a folder."};
    // An existing folder passes the steps above even when read-only; creating files in it takes
    // both write and search permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return {folder, "The data folder " + Quoted(folder) + " is not writable: " +
                            std::error_code(errno, std::generic_category()).message() + "."};
    return {folder, {}};
}

} // namespace engine

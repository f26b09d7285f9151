/*
 * Decides which folder the game reads its content from. Candidates are tried in a fixed order, and
 * one counts only if it holds catalogue.json; the result carries either a path or a sentence for
 * the user. The overload without arguments gathers the candidates from the process and the build,
 * and the other one does the choosing.
 */
#include "app/ContentLocation.hpp"

#include <cstdlib>
#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

/// A content folder has at least the catalogue; a folder without it is some other folder.
bool HoldsContent(const fs::path& folder) {
    // The error code overload does not throw, so a folder that cannot be read simply counts as
    // holding no content.
    std::error_code ec;
    return fs::is_regular_file(folder / "catalogue.json", ec);
}

// Resolves links and "..", so bin/../share becomes share in paths shown to the user. If the file
// system cannot be asked, the path is only tidied as text.
fs::path Absolute(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : absolute;
}

} // namespace

ContentLocationResult LocateContent(const std::string& override, const fs::path& executable,
                                    const fs::path& builtIn) {
    ContentLocationResult result;
    // A set override is final. Falling through to the other folders would hide a mistyped path
    // behind content that happens to load.
    if (!override.empty()) {
        const fs::path folder = Absolute(override);
        if (HoldsContent(folder))
            result.path = folder;
        else
            result.error = std::string(ContentDirVariable) + " names " + folder.string() +
                           ", which holds no game content (no catalogue.json)";
        return result;
    }
    if (!executable.empty()) {
        const fs::path installed = Absolute(executable.parent_path() / InstalledContentPath);
        if (HoldsContent(installed)) {
            result.path = installed;
            return result;
        }
    }
    if (!builtIn.empty() && HoldsContent(builtIn)) {
        result.path = Absolute(builtIn);
        return result;
    }
    result.error = "cannot find the game's content: not in " +
                   (executable.empty() ? std::string("(no executable path)")
                                       : (executable.parent_path() / InstalledContentPath).string()) +
                   " nor in " + builtIn.string() + "; set " + ContentDirVariable + " to the content folder";
    return result;
}

ContentLocationResult LocateContent() {
    const char* variable = std::getenv(ContentDirVariable);
    std::error_code ec;
    // On Linux this link names the running program. If it cannot be read, the empty path passed on
    // makes the search skip the installed folder.
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    // An unset variable becomes an empty string, since a std::string must not be built from null.
    // The last argument is a macro set at build time, not the environment variable of the same
    // name.
    return LocateContent(variable ? variable : "", ec ? fs::path() : executable, SUPERMARKET_CONTENT_DIR);
}

} // namespace app

#pragma once

#include <filesystem>
#include <string>

namespace app {

/// Where installed content lies relative to the executable's folder (bin/ → share/supermarket/content).
inline constexpr const char* InstalledContentPath = "../share/supermarket/content";
/// The environment variable that points the game at another content folder.
inline constexpr const char* ContentDirVariable = "SUPERMARKET_CONTENT_DIR";

/// The content folder found, or a sentence saying why there is none.
struct ContentLocationResult {
    std::filesystem::path path;
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Finds the game's content: the folder `override` names when it is not empty (an error when it
/// holds no content), else the installed folder beside `executable`, else `builtIn` (the source
/// tree the game was built from, for runs out of the build folder).
ContentLocationResult LocateContent(const std::string& override, const std::filesystem::path& executable,
                                    const std::filesystem::path& builtIn);

/// LocateContent with $SUPERMARKET_CONTENT_DIR, this process's executable and the built-in folder.
ContentLocationResult LocateContent();

} // namespace app

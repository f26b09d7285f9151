#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// The game's settings: string values from `<content>/settings.json` (a flat JSON object), each
/// overridden by the environment variable SUPERMARKET_<NAME> (the name in upper case, any
/// character other than a letter or digit written as '_'). The token ${CONTENT_DIR} inside a
/// value, from the file or the environment, stands for the absolute content folder.
class Settings {
public:
    /// Reads `<contentDir>/settings.json`, replacing every value loaded before. A missing or
    /// malformed file logs one error line and leaves no file values (callers get their defaults);
    /// a value that is not a string logs one error line and is skipped. Returns true when the
    /// file was read without any error.
    static bool Load(const std::filesystem::path& contentDir);

    /// The environment override if set and not empty, else the file's value, else `fallback`.
    static std::string Get(std::string_view name, std::string_view fallback = {});

    /// The environment variable that overrides `name`: "sheet_host" -> "SUPERMARKET_SHEET_HOST".
    static std::string EnvironmentName(std::string_view name);

    /// The absolute content folder given to the last Load ('/' separators), empty before it.
    static std::string ContentDir();

    /// Forgets every loaded value and the content folder.
    static void Clear();
};

} // namespace engine

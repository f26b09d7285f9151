/*
 * Keeps the game's text settings in one process-wide store. Load empties the store, notes the
 * content folder, parses the JSON and moves in the values with their tokens already expanded. Get
 * tries the environment first, then the loaded values, then the caller's fallback. A mutex guards
 * the shared state, so a lookup may run during a load, but it finds no file values until the load
 * has finished.
 */
#include "engine/platform/Settings.hpp"

#include "engine/core/Log.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

namespace engine {
namespace {

struct SettingsState {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> values;
    std::string contentDir; ///< Absolute, with '/' separators; empty before Load.
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

constexpr std::string_view kContentToken = "${CONTENT_DIR}";

// The search resumes behind the inserted folder, so a folder whose own name holds the token is not
// expanded again. With "/game", "${CONTENT_DIR}/a" becomes "/game/a" and the search goes on at
// index 5.
std::string ExpandTokens(std::string value, const std::string& contentDir) {
    for (std::size_t at = value.find(kContentToken); at != std::string::npos;
         at = value.find(kContentToken, at + contentDir.size())) {
        value.replace(at, kContentToken.size(), contentDir);
    }
    return value;
}

// Normalises by text alone: "/game/x/../data/" gives "/game/data". The trailing slash goes so that
// a value can append "/file" to the token, but a lone "/" stays.
std::string AbsoluteFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) absolute = folder;
    std::string text = absolute.lexically_normal().generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

} // namespace

// Works on ASCII bytes whatever the locale, so a two-byte UTF-8 letter becomes two underscores.
// "a-b" and "a.b" share one variable.
std::string Settings::EnvironmentName(std::string_view name) {
    std::string env = "SUPERMARKET_";
    for (char c : name) {
        if (c >= 'a' && c <= 'z') env += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) env += c;
        else env += '_';
    }
    return env;
}

bool Settings::Load(const std::filesystem::path& contentDir) {
    const std::string folder = AbsoluteFolder(contentDir);
    const std::filesystem::path file = std::filesystem::path(folder) / "settings.json";
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        // Cleared before the file is opened, so that the early returns below leave no old values.
        // The folder is set even then, which lets Get expand tokens in environment values.
        state.values.clear();
        state.contentDir = folder;
    }

    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        Log::Error("Settings file " + file.generic_string() + " could not be read; using default settings.");
        return false;
    }
    std::ostringstream text;
    text << stream.rdbuf();

    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        Log::Error("Settings file " + file.generic_string() + " is not valid JSON (" + e.what() +
                   "); using default settings.");
        return false;
    }
    if (!document.is_object()) {
        Log::Error("Settings file " + file.generic_string() + " must hold a JSON object of string values, not " +
                   document.type_name() + "; using default settings.");
        return false;
    }

    bool clean = true;
    // Filled without the lock and moved in whole, so Get does not see a half-filled map.
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [name, value] : document.items()) {
        if (!value.is_string()) {
            Log::Error("Setting \"" + name + "\" in " + file.generic_string() + " must be a string, not " +
                       value.type_name() + "; it is ignored.");
            clean = false;
            continue;
        }
        values[name] = ExpandTokens(value.get<std::string>(), folder);
    }
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.values = std::move(values);
    return clean;
}

std::string Settings::Get(std::string_view name, std::string_view fallback) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (const char* env = std::getenv(EnvironmentName(name).c_str()); env != nullptr && *env != '\0') {
        // Without a folder the token stays in the text rather than being replaced with nothing.
        return state.contentDir.empty() ? std::string(env) : ExpandTokens(env, state.contentDir);
    }
    if (auto it = state.values.find(name); it != state.values.end()) return it->second;
    return std::string(fallback);
}

std::string Settings::ContentDir() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.contentDir;
}

void Settings::Clear() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.values.clear();
    state.contentDir.clear();
}

} // namespace engine

#pragma once

// The game's view of saved state: static typed operations over the current
// key-value store. Without an installed store they work on one that lives only
// in memory, so game code can be tested without a file.

#include "engine/platform/KeyValueStore.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    /// Makes `store` the current store (not owned); null goes back to the built-in memory store.
    static void Use(KeyValueStore* store);
    /// The current store.
    static KeyValueStore& Store();

    /// The int under `key`, or `defaultValue` when absent or of another type.
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    /// Creates or replaces `key` as an int.
    static void SetInt(std::string_view key, std::int32_t value);
    /// The float under `key`, or `defaultValue` when absent or of another type.
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    /// Creates or replaces `key` as a float.
    static void SetFloat(std::string_view key, float value);
    /// The string under `key`, or `defaultValue` when absent or of another type.
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    /// Creates or replaces `key` as a string.
    static void SetString(std::string_view key, std::string_view value);
    /// True when `key` holds a value of any type.
    static bool HasKey(std::string_view key);
    /// Asks for every change to be written to disk with this frame's commit, together with the
    /// rest of the frame's writes (a flush requested of the current store; see RequestFlush).
    static void Save();
    /// Commits this frame's changes, and flushes them when Save was called; the frame loop calls
    /// it once per frame, after everything else of the frame.
    static void Commit();
};

/// Installs a fresh, empty in-memory store for its lifetime and restores the
/// previous store afterwards. Tests of game code use one per test.
class ScopedPrefs {
public:
    ScopedPrefs();
    ~ScopedPrefs();
    ScopedPrefs(const ScopedPrefs&) = delete;
    ScopedPrefs& operator=(const ScopedPrefs&) = delete;

    KeyValueStore& store() { return *store_; }

private:
    std::unique_ptr<KeyValueStore> store_;
    KeyValueStore* previous_ = nullptr;
};

} // namespace engine

#pragma once

// The persistent key-value store behind all saved game state: typed values per
// key, read from memory, written to SQLite in one transaction per frame.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class StoreValueType { Int, Float, String };

/// Name of a value type as the save dump writes it: "int", "float", "string".
std::string_view ToString(StoreValueType type);

/// One typed value; only the member matching `type` is meaningful.
struct StoreValue {
    StoreValueType type = StoreValueType::Int;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

struct StoreEntry {
    std::string key;
    StoreValue value;
};

class KeyValueStore;

/// Outcome of opening a store file: a store, or a sentence saying why not.
struct StoreOpenResult {
    std::unique_ptr<KeyValueStore> store;
    std::string error;

    bool ok() const { return store != nullptr; }
};

/// Map from string keys to one int, float or string each. Reads and writes work
/// on memory; changed keys are written to the database file in one transaction
/// by Commit() (once per frame) or at once by Flush(). Keys are never deleted.
/// Main thread only.
class KeyValueStore {
public:
    /// Opens or creates the database file at `file` and holds its lock until destruction. A
    /// damaged file is moved aside (with one error line saying where) and the store starts
    /// empty; a file that cannot be created, is read-only or is in use by another process gives
    /// an error. A write-ahead log beside it that belongs to another file or continues another
    /// state of this one, or that damages a file sound without it, is never replayed: it is
    /// moved aside (with one error line) and the file is used as it was last written.
    static StoreOpenResult Open(const std::filesystem::path& file);
    /// Reads the database file at `file` (and its own write-ahead log) into a store that lives
    /// only in memory, touching no file: a missing or damaged file is an error and stays as it
    /// is, a log that Open would move aside is ignored with one error line.
    static StoreOpenResult OpenReadOnly(const std::filesystem::path& file);
    /// A store that lives only in memory; Commit and Flush do nothing.
    static std::unique_ptr<KeyValueStore> InMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// The int under `key`, or `defaultValue` when absent or stored as another type.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    /// The float under `key`, or `defaultValue` when absent or stored as another type.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// The string under `key`, or `defaultValue` when absent or stored as another type.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// True when `key` holds a value of any type.
    bool HasKey(std::string_view key) const;
    /// The stored value under `key`, or null when absent; valid until the next Set of that key.
    const StoreValue* Find(std::string_view key) const;

    /// Creates or replaces `key` as an int; visible to the next read at once.
    void SetInt(std::string_view key, std::int32_t value);
    /// Creates or replaces `key` as a float; visible to the next read at once.
    void SetFloat(std::string_view key, float value);
    /// Creates or replaces `key` as a string; visible to the next read at once.
    void SetString(std::string_view key, std::string_view value);

    /// Writes every changed key in one transaction; cheap when nothing changed. When a flush was
    /// requested since the last one, also makes every committed write durable on disk.
    /// On failure the changes stay queued for the next call and false is returned.
    bool Commit();
    /// Asks the next Commit() (the frame's) to make its writes durable. The game asks in the
    /// middle of a frame, between writes of one action, so nothing is written now: every write
    /// of a frame lands in the frame's one transaction.
    void RequestFlush() { flushRequested_ = true; }
    /// Commits, then makes every committed write durable on disk before returning (at a stop).
    bool Flush();

    /// Flushes, closes the file and opens it again, so memory holds exactly what a new run of
    /// the program would read. False (and the values kept in memory) when the file cannot be
    /// opened again; an in-memory store has nothing to re-read and returns true.
    bool Reopen();

    /// Every entry, sorted by key (byte order).
    std::vector<StoreEntry> Entries() const;
    std::size_t Size() const { return values_.size(); }
    /// Number of keys changed since the last successful commit.
    std::size_t PendingCount() const { return dirty_.size(); }
    /// The database file; empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }

private:
    friend class KeyValueStoreOpener;

    struct Slot {
        StoreValue value;
        bool dirty = false;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using Map = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

    KeyValueStore() = default;
    Slot& Touch(std::string_view key, StoreValueType type);
    bool CommitPending();
    /// Makes every committed write durable: the log synced and folded into the file.
    bool Sync();
    /// True when the database is bigger than its file: the log holds pages past the file's end.
    bool OutgrewItsFile();
    /// One transaction of every dirty key; the SQLite result, SQLITE_DONE on success.
    int WriteTransaction();
    void CloseDatabase();

    Map values_;
    // Node pointers of an unordered_map stay valid on rehash, and keys are never erased.
    std::vector<Map::value_type*> dirty_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* pageCount_ = nullptr;
    std::int64_t pageBytes_ = 4096;
    std::uint32_t state_ = 0; // number of the state the file (with its log) holds, see WriteAheadLog

    std::string lastError_;
    bool unsyncedCommits_ = false;
    bool flushRequested_ = false;
    bool failing_ = false;
};

} // namespace engine

#pragma once

// Opening the key-value store's database file: judging the write-ahead log beside it, checking
// every page, marking a new file, loading the entries; and reading a file into memory without
// touching it. Private to the store (KeyValueStore.cpp and KeyValueStoreOpener.cpp).

#include "engine/platform/KeyValueStore.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

class KeyValueStoreOpener {
public:
    enum class Outcome { Ok, Damaged, ForeignLog, Failed };

    /// How a value's type is stored in the table's type column.
    static constexpr int TypeInt = 0;
    static constexpr int TypeFloat = 1;
    static constexpr int TypeString = 2;

    /// Opens `store.file_` into `store` (connection, statements, every entry); the reason is a
    /// sentence for Failed and ForeignLog, a fragment for Damaged.
    static Outcome OpenDatabase(KeyValueStore& store, std::string& reason);
    /// Loads a copy of `file` made in memory (with its log applied when the log is its own and
    /// `withLog` is set); the files are only read.
    static Outcome LoadSnapshot(KeyValueStore& store, const std::filesystem::path& file, std::string& reason,
                                bool withLog = true);
    /// True when `file` has a log with transactions in it and is a sound save without them: when
    /// the two together are damaged, the log is the trouble and the file is worth keeping.
    static bool SoundWithoutItsLog(const std::filesystem::path& file);

    /// "'<file>'", as every message names a file.
    static std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }
    /// Runs a statement that returns no rows we need.
    static int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

private:
    /// Loads every row; SQLITE_DONE when all were read.
    static int LoadEntries(KeyValueStore& store, sqlite3* db, const std::string& name);
    static bool LoadRow(KeyValueStore& store, sqlite3_stmt* row);
    /// Reads the file's mark and state number, and marks a file that has no mark.
    static int Mark(KeyValueStore& store, bool fresh);
};

} // namespace engine

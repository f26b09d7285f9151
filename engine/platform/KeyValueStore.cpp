#include "engine/platform/KeyValueStore.hpp"

#include "engine/core/Log.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

namespace engine {
namespace {

constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

/// How long a second opener waits for the file lock before reporting the file as in use.
constexpr int kBusyTimeoutMs = 250;

enum class OpenOutcome { Ok, Damaged, Failed };

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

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

/// Moves `file` and its SQLite side files to a fresh ".corrupt-<stamp>" name next to it.
/// Returns the new name of the main file, or an empty path with `error` set.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);

    fs::rename(file, target, ec);
    if (ec) {
        error = "could not rename it to " + Quoted(target) + ": " + ec.message();
        return {};
    }
    // A write-ahead log left behind would be replayed into the fresh file, so it moves too.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path side = file.string() + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, target + suffix, ec);
        if (ec) {
            error = "moved it to " + Quoted(target) + " but could not move " + Quoted(side) + ": " + ec.message();
            return {};
        }
    }
    return target;
}

/// Runs a statement that returns no rows we need.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

} // namespace

std::string_view ToString(StoreValueType type) {
    switch (type) {
    case StoreValueType::Int: return "int";
    case StoreValueType::Float: return "float";
    case StoreValueType::String: return "string";
    }
    return "int";
}

// ---------------------------------------------------------------------------
// Opening

class KeyValueStoreOpener {
public:
    /// Opens `store.file_` into `store`, loading every entry.
    static OpenOutcome OpenDatabase(KeyValueStore& store, std::string& reason) {
        const std::string name = Quoted(store.file_);
        int rc = sqlite3_open_v2(store.file_.c_str(), &store.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            reason = "Cannot open or create the save file " + name + ": " +
                     (store.db_ ? sqlite3_errmsg(store.db_) : sqlite3_errstr(rc)) + ".";
            return OpenOutcome::Failed;
        }
        sqlite3_extended_result_codes(store.db_, 1);
        sqlite3_busy_timeout(store.db_, kBusyTimeoutMs);
        if (sqlite3_db_readonly(store.db_, "main") == 1) {
            reason = "The save file " + name + " is read-only; progress could not be saved.";
            return OpenOutcome::Failed;
        }

        auto fail = [&](int code, const char* what) {
            if (IsDamage(code)) {
                reason = std::string(what) + ": " + sqlite3_errmsg(store.db_);
                return OpenOutcome::Damaged;
            }
            if (IsBusy(code))
                reason = "The save file " + name + " is in use by another running copy of the game.";
            else
                reason = "Cannot use the save file " + name + " (" + what + "): " + sqlite3_errmsg(store.db_) + ".";
            return OpenOutcome::Failed;
        };

        // Exclusive locking before the first access: one process owns the file, and the
        // write-ahead log needs no shared-memory index.
        if ((rc = Exec(store.db_, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc, "locking");

        // Structural check of every page before anything is written, so a damaged file is
        // moved aside exactly as it was found; a save file is small, so this is quick.
        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v2(store.db_, "PRAGMA quick_check", -1, &statement, nullptr);
        std::string check;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW && check.empty()) {
                const auto* text = sqlite3_column_text(statement, 0);
                check = text ? reinterpret_cast<const char*>(text) : "?";
            }
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) return fail(rc, "integrity check");
        if (check != "ok") {
            reason = "integrity check: " + check;
            return OpenOutcome::Damaged;
        }

        // Look before writing anything: an empty file gets the table, a database without it is not ours.
        constexpr const char* kSelect = "SELECT key, type, value FROM entries";
        rc = sqlite3_prepare_v2(store.db_, kSelect, -1, &statement, nullptr);
        sqlite3_finalize(statement);
        statement = nullptr;
        const bool fresh = rc != SQLITE_OK;
        if (fresh) {
            if (IsDamage(rc) || IsBusy(rc)) return fail(rc, "reading entries");
            int objects = 0;
            rc = sqlite3_prepare_v2(store.db_, "SELECT count(*) FROM sqlite_schema", -1, &statement, nullptr);
            if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) objects = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
            statement = nullptr;
            if (rc != SQLITE_ROW) return fail(rc, "reading the schema");
            if (objects > 0) {
                reason = "not a save file of this game (no table of entries)";
                return OpenOutcome::Damaged;
            }
        }

        rc = sqlite3_prepare_v2(store.db_, "PRAGMA journal_mode=WAL", -1, &statement, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        std::string mode;
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            mode = text ? reinterpret_cast<const char*>(text) : "";
            rc = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_OK) return fail(rc, "reading the header");
        if (mode != "wal") {
            reason = "The save file " + name + " cannot use write-ahead logging (journal mode '" + mode + "').";
            return OpenOutcome::Failed;
        }
        if ((rc = Exec(store.db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, "setting synchronous");

        if (fresh) {
            rc = Exec(store.db_,
                      "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID");
            if (rc != SQLITE_OK) return fail(rc, "creating the table");
        }
        rc = sqlite3_prepare_v2(store.db_, kSelect, -1, &statement, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "reading entries");
        std::size_t skipped = 0;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!LoadRow(store, statement)) ++skipped;
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) return fail(rc, "reading entries");
        if (skipped > 0)
            Log::Warning("The save file " + name + " holds " + std::to_string(skipped) +
                         " unreadable entries; they were skipped and stay in the file until their keys are written again.");

        if ((rc = sqlite3_prepare_v3(store.db_, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)", -1,
                                     SQLITE_PREPARE_PERSISTENT, &store.upsert_, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v3(store.db_, "BEGIN", -1, SQLITE_PREPARE_PERSISTENT, &store.begin_, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v3(store.db_, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &store.commit_, nullptr)) != SQLITE_OK)
            return fail(rc, "preparing statements");
        return OpenOutcome::Ok;
    }

private:
    static bool LoadRow(KeyValueStore& store, sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return false;
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        const std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        const int valueType = sqlite3_column_type(row, 2);
        StoreValue value;
        switch (sqlite3_column_int(row, 1)) {
        case kTypeInt: {
            if (valueType != SQLITE_INTEGER) return false;
            const sqlite3_int64 number = sqlite3_column_int64(row, 2);
            if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
                return false;
            value.type = StoreValueType::Int;
            value.intValue = static_cast<std::int32_t>(number);
            break;
        }
        case kTypeFloat:
            value.type = StoreValueType::Float;
            // SQLite stores NaN as NULL.
            if (valueType == SQLITE_NULL)
                value.floatValue = std::numeric_limits<float>::quiet_NaN();
            else if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)
                value.floatValue = static_cast<float>(sqlite3_column_double(row, 2));
            else
                return false;
            break;
        case kTypeString: {
            if (valueType != SQLITE_TEXT && valueType != SQLITE_BLOB) return false;
            value.type = StoreValueType::String;
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 2));
            value.stringValue.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 2)));
            break;
        }
        default: return false;
        }
        store.values_[key].value = std::move(value);
        return true;
    }
};

StoreOpenResult KeyValueStore::Open(const std::filesystem::path& file) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    store->file_ = file;
    std::string reason;
    OpenOutcome outcome = KeyValueStoreOpener::OpenDatabase(*store, reason);
    if (outcome == OpenOutcome::Damaged) {
        // Closing would otherwise copy the write-ahead log into the damaged file.
        if (store->db_) sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        store->CloseDatabase();
        store->values_.clear();
        std::string moveError;
        const std::filesystem::path aside = MoveAside(file, moveError);
        if (aside.empty())
            return {nullptr, "The save file " + Quoted(file) + " is damaged (" + reason + ") and was left in place: " +
                                 moveError + "."};
        Log::Error("The save file " + Quoted(file) + " is damaged (" + reason + "); it was moved to " + Quoted(aside) +
                   " and the game starts with no saved progress.");
        outcome = KeyValueStoreOpener::OpenDatabase(*store, reason);
        if (outcome == OpenOutcome::Damaged)
            reason = "A new save file " + Quoted(file) + " could not be created: " + reason + ".";
    }
    if (outcome != OpenOutcome::Ok) return {nullptr, reason};
    return {std::move(store), {}};
}

bool KeyValueStore::Reopen() {
    if (!db_) return true;
    if (!Flush()) return false;
    CloseDatabase();
    Map kept = std::move(values_);
    values_.clear();
    std::string reason;
    if (KeyValueStoreOpener::OpenDatabase(*this, reason) != OpenOutcome::Ok) {
        CloseDatabase();
        values_ = std::move(kept);
        Log::Error("The save file " + Quoted(file_) + " could not be opened again (" + reason +
                   "); the values stay in memory only.");
        return false;
    }
    return true;
}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() { return std::unique_ptr<KeyValueStore>(new KeyValueStore()); }

KeyValueStore::~KeyValueStore() {
    if (db_) Commit();
    CloseDatabase();
}

void KeyValueStore::CloseDatabase() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    upsert_ = begin_ = commit_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// ---------------------------------------------------------------------------
// Reads

const StoreValue* KeyValueStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second.value;
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const StoreValue* value = Find(key);
    return value && value->type == StoreValueType::Int ? value->intValue : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    const StoreValue* value = Find(key);
    return value && value->type == StoreValueType::Float ? value->floatValue : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const StoreValue* value = Find(key);
    return std::string(value && value->type == StoreValueType::String ? std::string_view(value->stringValue) : defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<StoreEntry> KeyValueStore::Entries() const {
    std::vector<StoreEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, slot] : values_) entries.push_back({key, slot.value});
    std::sort(entries.begin(), entries.end(), [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    return entries;
}

// ---------------------------------------------------------------------------
// Writes

KeyValueStore::Slot& KeyValueStore::Touch(std::string_view key, StoreValueType type) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Slot{}).first;
    if (!it->second.dirty) {
        it->second.dirty = true;
        dirty_.push_back(&*it);
    }
    if (type != StoreValueType::String) it->second.value.stringValue.clear();
    it->second.value.type = type;
    return it->second;
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    if (const StoreValue* old = Find(key); old && old->type == StoreValueType::Int && old->intValue == value) return;
    Touch(key, StoreValueType::Int).value.intValue = value;
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    if (const StoreValue* old = Find(key); old && old->type == StoreValueType::Float && SameBits(old->floatValue, value))
        return;
    Touch(key, StoreValueType::Float).value.floatValue = value;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    if (const StoreValue* old = Find(key); old && old->type == StoreValueType::String && old->stringValue == value)
        return;
    Touch(key, StoreValueType::String).value.stringValue.assign(value);
}

bool KeyValueStore::Commit() {
    if (dirty_.empty()) return true;
    if (!db_) {
        for (auto* entry : dirty_) entry->second.dirty = false;
        dirty_.clear();
        return true;
    }
    return CommitPending();
}

bool KeyValueStore::CommitPending() {
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    for (std::size_t i = 0; rc == SQLITE_DONE && i < dirty_.size(); ++i) {
        const std::string& key = dirty_[i]->first;
        const StoreValue& value = dirty_[i]->second.value;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        switch (value.type) {
        case StoreValueType::Int:
            sqlite3_bind_int(upsert_, 2, kTypeInt);
            sqlite3_bind_int(upsert_, 3, value.intValue);
            break;
        case StoreValueType::Float:
            sqlite3_bind_int(upsert_, 2, kTypeFloat);
            sqlite3_bind_double(upsert_, 3, static_cast<double>(value.floatValue));
            break;
        case StoreValueType::String:
            sqlite3_bind_int(upsert_, 2, kTypeString);
            sqlite3_bind_text(upsert_, 3, value.stringValue.data(), static_cast<int>(value.stringValue.size()),
                              SQLITE_STATIC);
            break;
        }
        rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
    }
    sqlite3_clear_bindings(upsert_);
    if (rc == SQLITE_DONE) {
        rc = sqlite3_step(commit_);
        sqlite3_reset(commit_);
    }
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        if (!failing_)
            Log::Error("Could not save " + std::to_string(dirty_.size()) + " changed values to " + Quoted(file_) + ": " +
                       message + ". They stay in memory and saving is retried every frame.");
        failing_ = true;
        return false;
    }
    for (auto* entry : dirty_) entry->second.dirty = false;
    dirty_.clear();
    unsyncedCommits_ = true;
    if (failing_) {
        Log::Info("Saving to " + Quoted(file_) + " works again; every change has been written.");
        failing_ = false;
    }
    return true;
}

bool KeyValueStore::Flush() {
    if (!Commit()) return false;
    if (!db_ || !unsyncedCommits_) return true;
    // With synchronous=NORMAL a commit reaches the log but not the disk; a checkpoint
    // syncs the log, copies it into the main file and syncs that too.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error("Could not write the save file " + Quoted(file_) + " to disk: " + sqlite3_errmsg(db_) + ".");
        return false;
    }
    unsyncedCommits_ = false;
    return true;
}

} // namespace engine

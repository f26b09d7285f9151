#include "engine/platform/KeyValueStore.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/SaveFileAside.hpp"
#include "engine/platform/WriteAheadLog.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <system_error>

namespace engine {
namespace {

constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

/// How long a second opener waits for the file lock before reporting the file as in use.
constexpr int kBusyTimeoutMs = 250;

/// The log is folded into the file once it holds this many pages (4 KiB each)...
constexpr int kCheckpointPages = 64;
/// ...and cut back to this size when it starts over.
constexpr int kLogSizeLimitBytes = 512 * 1024;

/// Size of the database header, all the log's judgement needs of the file.
constexpr std::size_t kHeaderBytes = 100;

constexpr const char* kSelect = "SELECT key, type, value FROM entries";

enum class OpenOutcome { Ok, Damaged, ForeignLog, Failed };

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

/// Reads up to `limit` bytes of `file`; false when it exists but cannot be read. A missing
/// file reads as empty.
bool ReadFile(const std::filesystem::path& file, std::string& bytes, std::size_t limit = std::string::npos) {
    bytes.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return !ec;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    char buffer[65536];
    while (bytes.size() < limit && in) {
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit - bytes.size())));
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return !in.bad();
}

/// Runs a statement that returns no rows we need.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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
        // Beside a missing or empty file SQLite would delete a log on the first read, so it is
        // judged now; no running copy of the game has an empty file.
        std::error_code ec;
        if (!std::filesystem::exists(store.file_, ec) || std::filesystem::file_size(store.file_, ec) == 0) {
            const LogVerdict verdict = JudgeLog(store.file_, reason);
            if (verdict == LogVerdict::Foreign) return OpenOutcome::ForeignLog;
            if (verdict == LogVerdict::Unreadable) return OpenOutcome::Failed;
        }
        int rc = sqlite3_open_v2(store.file_.c_str(), &store.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            reason = "Cannot open or create the save file " + name + ": " +
                     (store.db_ ? sqlite3_errmsg(store.db_) : sqlite3_errstr(rc)) + ".";
            return OpenOutcome::Failed;
        }
        sqlite3* db = store.db_;
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (sqlite3_db_readonly(db, "main") == 1) {
            reason = "The save file " + name + " is read-only; progress could not be saved.";
            return OpenOutcome::Failed;
        }
        auto fail = [&](int code, const char* what) { return Failure(db, name, code, what, reason); };

        // Exclusive locking before the first access: one process owns the file, and the
        // write-ahead log needs no shared-memory index.
        if ((rc = Exec(db, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc, "locking");
        // The first read takes the lock. SQLite reads the log into memory but writes nothing
        // to the file until a commit, so the log can still be judged before anything is written.
        rc = Exec(db, "PRAGMA user_version");
        if (IsBusy(rc)) return fail(rc, "locking");
        switch (JudgeLog(store.file_, reason)) {
        case LogVerdict::Belongs: break;
        case LogVerdict::Foreign: return OpenOutcome::ForeignLog;
        case LogVerdict::Unreadable: return OpenOutcome::Failed;
        }
        if (rc != SQLITE_OK) return fail(rc, "reading the header");

        bool fresh = false;
        if (const OpenOutcome checked = Check(db, name, fresh, reason); checked != OpenOutcome::Ok) return checked;

        sqlite3_stmt* statement = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &statement, nullptr);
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
        if ((rc = Exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, "setting synchronous");
        // A small log: folded into the file every few commits and cut back to size when it
        // restarts, so a nearly full disk still has room for the next commit.
        const std::string logLimits = "PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages) +
                                      "; PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimitBytes);
        if ((rc = Exec(db, logLimits.c_str())) != SQLITE_OK) return fail(rc, "limiting the log");

        if (fresh) {
            rc = Exec(db, "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID");
            if (rc != SQLITE_OK) return fail(rc, "creating the table");
        }
        if ((rc = LoadEntries(store, db, name)) != SQLITE_DONE) return fail(rc, "reading entries");

        if ((rc = Stamp(store)) != SQLITE_OK) return fail(rc, "marking the file");
        if ((rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)", -1,
                                     SQLITE_PREPARE_PERSISTENT, &store.upsert_, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v3(db, "BEGIN", -1, SQLITE_PREPARE_PERSISTENT, &store.begin_, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &store.commit_, nullptr)) != SQLITE_OK)
            return fail(rc, "preparing statements");
        return OpenOutcome::Ok;
    }

    /// Loads a copy of `file` made in memory (with its log applied when the log is its own);
    /// the files are only read.
    static OpenOutcome LoadSnapshot(KeyValueStore& store, const std::filesystem::path& file, std::string& reason) {
        const std::string name = Quoted(file);
        std::string image;
        if (!ReadFile(file, image)) {
            reason = "Cannot read the save file " + name + ".";
            return OpenOutcome::Failed;
        }
        WriteAheadLog log;
        std::string why;
        switch (JudgeLog(file, why, &log)) {
        case LogVerdict::Belongs: log.ApplyTo(image); break;
        case LogVerdict::Foreign:
            Log::Error(why.substr(0, why.size() - 1) + "; it was ignored and left as it is.");
            break;
        case LogVerdict::Unreadable: reason = why; return OpenOutcome::Failed;
        }
        if (image.empty()) return OpenOutcome::Ok;
        // An in-memory database has no log of its own: mark the copy as a plain file.
        if (image.size() >= kHeaderBytes && image[18] == 2 && image[19] == 2) image[18] = image[19] = 1;

        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            reason = "Cannot read the save file " + name + ": out of memory.";
            return OpenOutcome::Failed;
        }
        sqlite3_extended_result_codes(db, 1);
        auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
        int rc = SQLITE_NOMEM;
        if (buffer) {
            std::memcpy(buffer, image.data(), image.size());
            rc = sqlite3_deserialize(db, "main", buffer, static_cast<sqlite3_int64>(image.size()),
                                     static_cast<sqlite3_int64>(image.size()),
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
        }
        OpenOutcome outcome = OpenOutcome::Ok;
        bool fresh = false;
        if (rc != SQLITE_OK)
            outcome = Failure(db, name, rc, "reading it into memory", reason);
        else if ((outcome = Check(db, name, fresh, reason)) == OpenOutcome::Ok && !fresh &&
                 (rc = LoadEntries(store, db, name)) != SQLITE_DONE)
            outcome = Failure(db, name, rc, "reading entries", reason);
        sqlite3_close(db);
        return outcome;
    }

private:
    enum class LogVerdict { Belongs, Foreign, Unreadable };

    static OpenOutcome Failure(sqlite3* db, const std::string& name, int code, const char* what, std::string& reason) {
        if (IsDamage(code)) {
            reason = std::string(what) + ": " + sqlite3_errmsg(db);
            return OpenOutcome::Damaged;
        }
        if (IsBusy(code))
            reason = "The save file " + name + " is in use by another running copy of the game.";
        else
            reason = "Cannot use the save file " + name + " (" + what + "): " + sqlite3_errmsg(db) + ".";
        return OpenOutcome::Failed;
    }

    /// Whether the write-ahead log beside `file` may be replayed into it. Every commit of
    /// ours rewrites the file's mark (the header's user version) into page 1, so each
    /// transaction in our own log holds a copy of page 1 with that mark.
    static LogVerdict JudgeLog(const std::filesystem::path& file, std::string& reason, WriteAheadLog* out = nullptr) {
        const std::filesystem::path logFile = file.string() + "-wal";
        WriteAheadLog log;
        std::string error;
        if (!WriteAheadLog::Read(logFile, log, error)) {
            reason = "Cannot use the save file " + Quoted(file) + ": " + error + ".";
            return LogVerdict::Unreadable;
        }
        std::string header;
        if (!ReadFile(file, header, kHeaderBytes)) {
            reason = "Cannot read the save file " + Quoted(file) + ".";
            return LogVerdict::Unreadable;
        }
        const std::string why = log.Mismatch(header);
        if (out) *out = std::move(log);
        if (why.empty()) return LogVerdict::Belongs;
        reason = "The write-ahead log " + Quoted(logFile) + " does not belong to the save file " + Quoted(file) + " (" +
                 why + ").";
        return LogVerdict::Foreign;
    }

    /// The structural check of every page, and whether the file is empty (no tables yet).
    static OpenOutcome Check(sqlite3* db, const std::string& name, bool& fresh, std::string& reason) {
        // Checked before anything is written, so a damaged file is moved aside exactly as it
        // was found; a save file is small, so this is quick.
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
        std::string check;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW && check.empty()) {
                const auto* text = sqlite3_column_text(statement, 0);
                check = text ? reinterpret_cast<const char*>(text) : "?";
            }
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) return Failure(db, name, rc, "integrity check", reason);
        if (check != "ok") {
            reason = "integrity check: " + check;
            return OpenOutcome::Damaged;
        }

        // Look before writing anything: an empty file gets the table, a database without it is not ours.
        rc = sqlite3_prepare_v2(db, kSelect, -1, &statement, nullptr);
        sqlite3_finalize(statement);
        statement = nullptr;
        fresh = rc != SQLITE_OK;
        if (!fresh) return OpenOutcome::Ok;
        if (IsDamage(rc) || IsBusy(rc)) return Failure(db, name, rc, "reading entries", reason);
        int objects = 0;
        rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &statement, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) objects = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW) return Failure(db, name, rc, "reading the schema", reason);
        if (objects > 0) {
            reason = "not a save file of this game (no table of entries)";
            return OpenOutcome::Damaged;
        }
        return OpenOutcome::Ok;
    }

    /// Loads every row; SQLITE_DONE when all were read.
    static int LoadEntries(KeyValueStore& store, sqlite3* db, const std::string& name) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, kSelect, -1, &statement, nullptr);
        if (rc != SQLITE_OK) return rc;
        std::size_t skipped = 0;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!LoadRow(store, statement)) ++skipped;
        }
        sqlite3_finalize(statement);
        if (rc == SQLITE_DONE && skipped > 0)
            Log::Warning("The save file " + name + " holds " + std::to_string(skipped) +
                         " unreadable entries; they were skipped and stay in the file until their keys are written again.");
        return rc;
    }

    /// Gives a file without a mark its own and prepares the statement that writes the mark
    /// into every commit.
    static int Stamp(KeyValueStore& store) {
        sqlite3* db = store.db_;
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
        std::int64_t mark = 0;
        if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            mark = sqlite3_column_int64(statement, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_OK) return rc;
        const bool unmarked = mark == 0;
        if (unmarked) {
            std::random_device random;
            mark = static_cast<std::int64_t>(random() % 0x7ffffffeu) + 1;
        }
        const std::string setMark = "PRAGMA user_version=" + std::to_string(mark);
        if ((rc = sqlite3_prepare_v3(db, setMark.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &store.mark_, nullptr)) != SQLITE_OK)
            return rc;
        if (!unmarked) return SQLITE_OK;
        // Into the file at once, so that no log ever holds the mark while the file does not.
        rc = sqlite3_step(store.mark_);
        sqlite3_reset(store.mark_);
        if (rc != SQLITE_DONE) return rc;
        return sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }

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
    if (outcome == OpenOutcome::ForeignLog) {
        // Closing would otherwise copy the other file's log into this one.
        if (store->db_) sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        store->CloseDatabase();
        store->values_.clear();
        const std::filesystem::path logFile = file.string() + "-wal";
        std::string moveError;
        const std::filesystem::path aside = MoveLogAside(logFile, moveError);
        if (aside.empty()) return {nullptr, reason + " It could not be moved aside: " + moveError + "."};
        Log::Error(reason.substr(0, reason.size() - 1) + "; it was moved to " + Quoted(aside) +
                   " and the save file is used as it was last written.");
        outcome = KeyValueStoreOpener::OpenDatabase(*store, reason);
    }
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
    if (outcome == OpenOutcome::ForeignLog) reason += " It was left in place.";
    if (outcome != OpenOutcome::Ok) return {nullptr, reason};
    return {std::move(store), {}};
}

StoreOpenResult KeyValueStore::OpenReadOnly(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {nullptr, "There is no save file " + Quoted(file) + "."};
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    std::string reason;
    switch (KeyValueStoreOpener::LoadSnapshot(*store, file, reason)) {
    case OpenOutcome::Ok: return {std::move(store), {}};
    case OpenOutcome::Damaged:
        return {nullptr, "The save file " + Quoted(file) + " is damaged (" + reason + "); it was left as it is."};
    default: return {nullptr, reason};
    }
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
    sqlite3_finalize(mark_);
    upsert_ = begin_ = commit_ = mark_ = nullptr;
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

int KeyValueStore::WriteTransaction() {
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc == SQLITE_DONE) {
        // Puts page 1, with the file's mark, into every transaction of the log.
        rc = sqlite3_step(mark_);
        sqlite3_reset(mark_);
    }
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
        lastError_ = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    }
    return rc;
}

bool KeyValueStore::CommitPending() {
    int rc = WriteTransaction();
    if (rc != SQLITE_DONE) {
        // Most often the disk is full: folding the log into the file and truncating it frees
        // what the log held, and the changes may then fit.
        if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
            rc = WriteTransaction();
    }
    if (rc != SQLITE_DONE) {
        if (!failing_)
            Log::Error("Could not save " + std::to_string(dirty_.size()) + " changed values to " + Quoted(file_) + ": " +
                       lastError_ + ". They stay in memory and saving is retried every frame.");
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

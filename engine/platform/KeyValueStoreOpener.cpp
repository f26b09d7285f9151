#include "engine/platform/KeyValueStoreOpener.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/WriteAheadLog.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <system_error>

namespace engine {
namespace {

using Outcome = KeyValueStoreOpener::Outcome;

/// How long a second opener waits for the file lock before reporting the file as in use.
constexpr int kBusyTimeoutMs = 250;

/// The log is folded into the file once it holds this many pages (4 KiB each)...
constexpr int kCheckpointPages = 64;
/// ...and cut back to this size when it starts over.
constexpr int kLogSizeLimitBytes = 512 * 1024;

/// Size of the database header, all the log's judgement needs of the file.
constexpr std::size_t kHeaderBytes = 100;

constexpr const char* kSelect = "SELECT key, type, value FROM entries";
constexpr const char* kCreateTable =
    "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

enum class LogVerdict { Belongs, Foreign, Unreadable };

std::string Quoted(const std::filesystem::path& file) { return KeyValueStoreOpener::Quoted(file); }

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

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

/// Reads up to `limit` bytes from the start of the connection's main file through SQLite's own
/// descriptor: opening and closing another descriptor of the file would drop every POSIX lock
/// this process holds on it, the lock that keeps a second copy of the game out.
bool ReadThroughConnection(sqlite3* db, std::string& bytes, std::size_t limit) {
    bytes.clear();
    sqlite3_file* handle = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK || !handle || !handle->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (handle->pMethods->xFileSize(handle, &size) != SQLITE_OK) return false;
    bytes.resize(static_cast<std::size_t>(std::min<sqlite3_int64>(size, static_cast<sqlite3_int64>(limit))));
    return bytes.empty() || handle->pMethods->xRead(handle, bytes.data(), static_cast<int>(bytes.size()), 0) == SQLITE_OK;
}

Outcome Failure(sqlite3* db, const std::string& name, int code, const char* what, std::string& reason) {
    if (IsDamage(code)) {
        reason = std::string(what) + ": " + sqlite3_errmsg(db);
        return Outcome::Damaged;
    }
    if (IsBusy(code))
        reason = "The save file " + name + " is in use by another running copy of the game.";
    else
        reason = "Cannot use the save file " + name + " (" + what + "): " + sqlite3_errmsg(db) + ".";
    return Outcome::Failed;
}

/// Whether the write-ahead log beside `file` may be replayed into it. Every commit of ours
/// writes page 1 with the file's mark (the header's user version) and the number of the state
/// it makes (the application id), so each transaction in our own log carries both. With `db`,
/// the file's header is read through that connection, which holds the file's lock.
LogVerdict JudgeLog(const std::filesystem::path& file, std::string& reason, WriteAheadLog* out = nullptr,
                    sqlite3* db = nullptr) {
    const std::filesystem::path logFile = file.string() + "-wal";
    WriteAheadLog log;
    std::string error;
    if (!WriteAheadLog::Read(logFile, log, error)) {
        reason = "Cannot use the save file " + Quoted(file) + ": " + error + ".";
        return LogVerdict::Unreadable;
    }
    std::string header;
    if (!(db ? ReadThroughConnection(db, header, kHeaderBytes) : ReadFile(file, header, kHeaderBytes))) {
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
Outcome Check(sqlite3* db, const std::string& name, bool& fresh, std::string& reason) {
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
        return Outcome::Damaged;
    }

    // Look before writing anything: an empty file gets the table, a database without it is not ours.
    rc = sqlite3_prepare_v2(db, kSelect, -1, &statement, nullptr);
    sqlite3_finalize(statement);
    statement = nullptr;
    fresh = rc != SQLITE_OK;
    if (!fresh) return Outcome::Ok;
    if (IsDamage(rc) || IsBusy(rc)) return Failure(db, name, rc, "reading entries", reason);
    int objects = 0;
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &statement, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) objects = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) return Failure(db, name, rc, "reading the schema", reason);
    if (objects > 0) {
        reason = "not a save file of this game (no table of entries)";
        return Outcome::Damaged;
    }
    return Outcome::Ok;
}

/// Runs a journal_mode pragma; `mode` is the mode it reports.
int JournalMode(sqlite3* db, const char* sql, std::string& mode) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement, 0);
        mode = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc;
}

/// The one number a statement such as a pragma returns.
int ReadNumber(sqlite3* db, const char* sql, std::int64_t& number) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        number = sqlite3_column_int64(statement, 0);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc;
}

/// Reads `file`, with its own log applied when `withLog` is set, into a database that lives in
/// memory (`db`, left null for an empty file). No connection to `file` may be open in this
/// process, since closing the descriptor that reads it would drop that connection's lock.
Outcome ReadImage(const std::filesystem::path& file, bool withLog, sqlite3*& db, std::string& reason) {
    const std::string name = Quoted(file);
    std::string image;
    if (!ReadFile(file, image)) {
        reason = "Cannot read the save file " + name + ".";
        return Outcome::Failed;
    }
    WriteAheadLog log;
    std::string why;
    switch (withLog ? JudgeLog(file, why, &log) : LogVerdict::Belongs) {
    case LogVerdict::Belongs: log.ApplyTo(image); break;
    case LogVerdict::Foreign:
        Log::Error(why.substr(0, why.size() - 1) + "; it was ignored and left as it is.");
        break;
    case LogVerdict::Unreadable: reason = why; return Outcome::Failed;
    }
    if (image.empty()) return Outcome::Ok;
    // An in-memory database has no log of its own: mark the copy as a plain file.
    if (image.size() >= kHeaderBytes && image[18] == 2 && image[19] == 2) image[18] = image[19] = 1;

    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        reason = "Cannot read the save file " + name + ": out of memory.";
        return Outcome::Failed;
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
    return rc == SQLITE_OK ? Outcome::Ok : Failure(db, name, rc, "reading it into memory", reason);
}

} // namespace

KeyValueStoreOpener::Outcome KeyValueStoreOpener::OpenDatabase(KeyValueStore& store, std::string& reason) {
    const std::string name = Quoted(store.file_);
    // Beside a missing or empty file SQLite would delete a log on the first read, so it is
    // judged now; no running copy of the game has an empty file.
    std::error_code ec;
    if (!std::filesystem::exists(store.file_, ec) || std::filesystem::file_size(store.file_, ec) == 0) {
        const LogVerdict verdict = JudgeLog(store.file_, reason);
        if (verdict == LogVerdict::Foreign) return Outcome::ForeignLog;
        if (verdict == LogVerdict::Unreadable) return Outcome::Failed;
    }
    int rc = sqlite3_open_v2(store.file_.c_str(), &store.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = "Cannot open or create the save file " + name + ": " +
                 (store.db_ ? sqlite3_errmsg(store.db_) : sqlite3_errstr(rc)) + ".";
        return Outcome::Failed;
    }
    sqlite3* db = store.db_;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
        reason = "The save file " + name + " is read-only; progress could not be saved.";
        return Outcome::Failed;
    }
    auto fail = [&](int code, const char* what) { return Failure(db, name, code, what, reason); };

    // Exclusive locking before the first access: one process owns the file, and the
    // write-ahead log needs no shared-memory index.
    if ((rc = Exec(db, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc, "locking");
    // The first read takes the lock. SQLite reads the log into memory but writes nothing
    // to the file until a commit, so the log can still be judged before anything is written.
    rc = Exec(db, "PRAGMA user_version");
    if (IsBusy(rc)) return fail(rc, "locking");
    switch (JudgeLog(store.file_, reason, nullptr, db)) {
    case LogVerdict::Belongs: break;
    case LogVerdict::Foreign: return Outcome::ForeignLog;
    case LogVerdict::Unreadable: return Outcome::Failed;
    }
    if (rc != SQLITE_OK) return fail(rc, "reading the header");

    bool fresh = false;
    if (const Outcome checked = Check(db, name, fresh, reason); checked != Outcome::Ok) return checked;
    if ((rc = Mark(store, fresh)) != SQLITE_OK) return fail(rc, "marking the file");

    std::string mode;
    if ((rc = JournalMode(db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return fail(rc, "reading the header");
    if (mode != "wal") {
        reason = "The save file " + name + " cannot use write-ahead logging (journal mode '" + mode + "').";
        return Outcome::Failed;
    }
    if ((rc = Exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, "setting synchronous");
    // A small log: folded into the file every few commits and cut back to size when it
    // restarts, so a nearly full disk still has room for the next commit.
    const std::string logLimits = "PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages) +
                                  "; PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimitBytes);
    if ((rc = Exec(db, logLimits.c_str())) != SQLITE_OK) return fail(rc, "limiting the log");

    if ((rc = LoadEntries(store, db, name)) != SQLITE_DONE) return fail(rc, "reading entries");
    if ((rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)", -1,
                                 SQLITE_PREPARE_PERSISTENT, &store.upsert_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "BEGIN", -1, SQLITE_PREPARE_PERSISTENT, &store.begin_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &store.commit_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, "PRAGMA page_count", -1, SQLITE_PREPARE_PERSISTENT, &store.pageCount_, nullptr)) !=
            SQLITE_OK)
        return fail(rc, "preparing statements");
    sqlite3_stmt* pageSize = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &pageSize, nullptr) == SQLITE_OK &&
        sqlite3_step(pageSize) == SQLITE_ROW)
        store.pageBytes_ = sqlite3_column_int64(pageSize, 0);
    sqlite3_finalize(pageSize);
    return Outcome::Ok;
}

KeyValueStoreOpener::Outcome KeyValueStoreOpener::LoadSnapshot(KeyValueStore& store, const std::filesystem::path& file,
                                                              std::string& reason, bool withLog) {
    sqlite3* db = nullptr;
    Outcome outcome = ReadImage(file, withLog, db, reason);
    bool fresh = false;
    if (outcome == Outcome::Ok && db && (outcome = Check(db, Quoted(file), fresh, reason)) == Outcome::Ok && !fresh) {
        if (const int rc = LoadEntries(store, db, Quoted(file)); rc != SQLITE_DONE)
            outcome = Failure(db, Quoted(file), rc, "reading entries", reason);
    }
    sqlite3_close(db);
    return outcome;
}

bool KeyValueStoreOpener::SoundWithoutItsLog(const std::filesystem::path& file) {
    WriteAheadLog log;
    std::string error;
    if (!WriteAheadLog::Read(file.string() + "-wal", log, error) || log.Empty()) return false;
    sqlite3* db = nullptr;
    std::string reason;
    bool fresh = true;
    const bool sound = ReadImage(file, false, db, reason) == Outcome::Ok && db &&
                       Check(db, Quoted(file), fresh, reason) == Outcome::Ok && !fresh;
    sqlite3_close(db);
    return sound;
}

int KeyValueStoreOpener::LoadEntries(KeyValueStore& store, sqlite3* db, const std::string& name) {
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

/// Reads the file's mark and the number of its state; a file without a mark (a new one, or
/// one from before files were marked) gets its own, with the table when it has none. The
/// mark goes straight into the file, in a transaction of its own under a rollback journal
/// (an old file's log folded in first), so that at no moment, whatever ends the process,
/// does a log hold another mark than the file's.
int KeyValueStoreOpener::Mark(KeyValueStore& store, bool fresh) {
    sqlite3* db = store.db_;
    std::int64_t mark = 0;
    std::int64_t state = 0;
    int rc = ReadNumber(db, "PRAGMA user_version", mark);
    if (rc == SQLITE_OK) rc = ReadNumber(db, "PRAGMA application_id", state);
    if (rc != SQLITE_OK) return rc;
    store.state_ = static_cast<std::uint32_t>(state);
    if (mark != 0) return fresh ? Exec(db, kCreateTable) : SQLITE_OK;
    std::string mode;
    if ((rc = JournalMode(db, "PRAGMA journal_mode=DELETE", mode)) != SQLITE_OK) return rc;
    if (mode != "delete") return SQLITE_ERROR;
    std::random_device random;
    mark = static_cast<std::int64_t>(random() % 0x7ffffffeu) + 1;
    const std::string marking = "BEGIN; PRAGMA user_version=" + std::to_string(mark) + ";" +
                                (fresh ? std::string(kCreateTable) + ";" : std::string()) + " COMMIT";
    rc = Exec(db, marking.c_str());
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    return rc;
}

bool KeyValueStoreOpener::LoadRow(KeyValueStore& store, sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return false;
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    const std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    const int valueType = sqlite3_column_type(row, 2);
    StoreValue value;
    switch (sqlite3_column_int(row, 1)) {
    case TypeInt: {
        if (valueType != SQLITE_INTEGER) return false;
        const sqlite3_int64 number = sqlite3_column_int64(row, 2);
        if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
            return false;
        value.type = StoreValueType::Int;
        value.intValue = static_cast<std::int32_t>(number);
        break;
    }
    case TypeFloat:
        value.type = StoreValueType::Float;
        // SQLite stores NaN as NULL.
        if (valueType == SQLITE_NULL)
            value.floatValue = std::numeric_limits<float>::quiet_NaN();
        else if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)
            value.floatValue = static_cast<float>(sqlite3_column_double(row, 2));
        else
            return false;
        break;
    case TypeString: {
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

} // namespace engine

#include "engine/platform/KeyValueStore.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/KeyValueStoreOpener.hpp"
#include "engine/platform/SaveFileAside.hpp"
#include "engine/platform/WriteAheadLog.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

using Opener = KeyValueStoreOpener;
using OpenOutcome = KeyValueStoreOpener::Outcome;

std::string Quoted(const std::filesystem::path& file) { return Opener::Quoted(file); }
int Exec(sqlite3* db, const char* sql) { return Opener::Exec(db, sql); }

// memcmp rather than std::bit_cast, which the web build's standard library lacks.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

std::string_view ToString(StoreValueType type) {
    switch (type) {
    case StoreValueType::Int: return "int";
    case StoreValueType::Float: return "float";
    case StoreValueType::String: return "string";
    }
    // Reached only when the value matches none of the enumerators.
    return "int";
}

// ---------------------------------------------------------------------------
// Opening

StoreOpenResult KeyValueStore::Open(const std::filesystem::path& file) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    store->file_ = file;
    std::string reason;
    OpenOutcome outcome = Opener::OpenDatabase(*store, reason);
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
        outcome = Opener::OpenDatabase(*store, reason);
    }
    if (outcome == OpenOutcome::Damaged) {
        // Closing would otherwise copy the write-ahead log into the damaged file.
        if (store->db_) sqlite3_db_config(store->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        store->CloseDatabase();
        store->values_.clear();
        if (Opener::SoundWithoutItsLog(file)) {
            std::string moveError;
            const std::filesystem::path aside = MoveLogAside(file.string() + "-wal", moveError);
            if (aside.empty())
                return {nullptr, "The save file " + Quoted(file) + " is damaged with its write-ahead log replayed (" +
                                     reason + "), and the log could not be moved aside: " + moveError + "."};
            Log::Error("The save file " + Quoted(file) + " is damaged with its write-ahead log replayed (" + reason +
                       ") but sound without it; the log was moved to " + Quoted(aside) +
                       " and the save file is used as it was last written.");
            outcome = Opener::OpenDatabase(*store, reason);
        }
    }
    if (outcome == OpenOutcome::Damaged) {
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
        outcome = Opener::OpenDatabase(*store, reason);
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
    OpenOutcome outcome = Opener::LoadSnapshot(*store, file, reason);
    if (outcome == OpenOutcome::Damaged && Opener::SoundWithoutItsLog(file)) {
        store->values_.clear();
        std::string alone;
        outcome = Opener::LoadSnapshot(*store, file, alone, false);
        if (outcome == OpenOutcome::Ok)
            Log::Error("The save file " + Quoted(file) + " is damaged with its write-ahead log replayed (" + reason +
                       ") but sound without it; it is read without the log, and both were left as they are.");
    }
    switch (outcome) {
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
    if (Opener::OpenDatabase(*this, reason) != OpenOutcome::Ok) {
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
    // A store whose opening failed has no dirty entries, so Commit returns before it touches
    // statements that were never prepared.
    if (db_) Commit();
    CloseDatabase();
}

void KeyValueStore::CloseDatabase() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    sqlite3_finalize(pageCount_);
    upsert_ = begin_ = commit_ = pageCount_ = nullptr;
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
    // A value of another type is not converted: asking for an int with default 7 where the float
    // 3.0 is stored gives 7.
    return value && value->type == StoreValueType::Int ? value->intValue : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    const StoreValue* value = Find(key);
    return value && value->type == StoreValueType::Float ? value->floatValue : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const StoreValue* value = Find(key);
    // The result is a copy, so it stays valid when the entry changes later.
    return std::string(value && value->type == StoreValueType::String ? std::string_view(value->stringValue) : defaultValue);
}

// True for a value of any type, so a getter may still return its default for a key that exists.
bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<StoreEntry> KeyValueStore::Entries() const {
    std::vector<StoreEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, slot] : values_) entries.push_back({key, slot.value});
    // Sorting makes the result independent of the order in which the map is walked.
    std::sort(entries.begin(), entries.end(), [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    return entries;
}

// ---------------------------------------------------------------------------
// Writes

KeyValueStore::Slot& KeyValueStore::Touch(std::string_view key, StoreValueType type) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Slot{}).first;
    // The flag keeps an entry from being listed twice: setting one key three times between commits
    // writes one row, with the last value.
    if (!it->second.dirty) {
        it->second.dirty = true;
        // The list holds pointers to map elements, so the map must not move elements when others
        // are added, and a listed entry must not be erased before it is committed.
        dirty_.push_back(&*it);
    }
    // Frees the text of an entry that turns into a number; a string entry keeps its old text until
    // the setter replaces it.
    if (type != StoreValueType::String) it->second.value.stringValue.clear();
    it->second.value.type = type;
    return it->second;
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    // An equal value of the same type is not marked dirty, so code that sets it every frame causes
    // no writes. The same number under another type still counts as a change.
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
    if (!dirty_.empty()) {
        if (!db_) {
            for (auto* entry : dirty_) entry->second.dirty = false;
            dirty_.clear();
        } else if (!CommitPending()) {
            return false; // a requested flush waits for the commit that works
        }
    }
    if (!flushRequested_) return true;
    flushRequested_ = false;
    return Sync();
}

int KeyValueStore::WriteTransaction() {
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    const std::uint32_t nextState = WriteAheadLog::NextState(state_);
    if (rc == SQLITE_DONE) {
        // Puts page 1, with the file's mark and the number of the state it makes, into every
        // transaction of the log, so that a log is only replayed into the state it continues.
        const std::string setState = "PRAGMA application_id=" + std::to_string(nextState);
        rc = Exec(db_, setState.c_str()) == SQLITE_OK ? SQLITE_DONE : sqlite3_errcode(db_);
    }
    for (std::size_t i = 0; rc == SQLITE_DONE && i < dirty_.size(); ++i) {
        const std::string& key = dirty_[i]->first;
        const StoreValue& value = dirty_[i]->second.value;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        switch (value.type) {
        case StoreValueType::Int:
            sqlite3_bind_int(upsert_, 2, Opener::TypeInt);
            sqlite3_bind_int(upsert_, 3, value.intValue);
            break;
        case StoreValueType::Float:
            sqlite3_bind_int(upsert_, 2, Opener::TypeFloat);
            sqlite3_bind_double(upsert_, 3, static_cast<double>(value.floatValue));
            break;
        case StoreValueType::String:
            sqlite3_bind_int(upsert_, 2, Opener::TypeString);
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
    if (rc == SQLITE_DONE) state_ = nextState;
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
    // New pages are folded into the file at once, while the disk still has room for the file to
    // grow: a log that went on to fill the disk could not be folded into a file that must grow
    // to take it, and no commit would fit again.
    if (OutgrewItsFile() && sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
        unsyncedCommits_ = false;
    if (failing_) {
        Log::Info("Saving to " + Quoted(file_) + " works again; every change has been written.");
        failing_ = false;
    }
    return true;
}

bool KeyValueStore::OutgrewItsFile() {
    std::int64_t pages = 0;
    if (sqlite3_step(pageCount_) == SQLITE_ROW) pages = sqlite3_column_int64(pageCount_, 0);
    sqlite3_reset(pageCount_);
    sqlite3_file* handle = nullptr;
    sqlite3_int64 fileBytes = 0;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK || !handle ||
        !handle->pMethods || handle->pMethods->xFileSize(handle, &fileBytes) != SQLITE_OK)
        return false;
    return pages * pageBytes_ > fileBytes;
}

bool KeyValueStore::Flush() {
    flushRequested_ = true;
    return Commit();
}

bool KeyValueStore::Sync() {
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

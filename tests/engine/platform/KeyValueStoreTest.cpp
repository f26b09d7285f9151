#include "engine/platform/KeyValueStore.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;

namespace {

/// A float's bits (memcpy: the web build's standard library has no std::bit_cast).
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Owns a fresh, uniquely named folder and deletes it with its contents, even when a test has taken
// away write permission inside it.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer and not a literal.
        std::string pattern = (fs::temp_directory_path() / "kvstore-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        // Removing a file needs write permission on its folder, and tests set folders to 0555. The
        // top folder is opened up first so it can be listed; each subfolder is widened when its
        // entry is visited, before the iterator steps into it.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, so callers that depend on content also
// check that the file is there or not empty.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. Dropping the
// returned pointer closes the store at the end of that statement, which several tests rely on.
std::unique_ptr<KeyValueStore> OpenOrFail(const fs::path& file) {
    auto result = KeyValueStore::Open(file);
    EXPECT_TRUE(result.ok()) << result.error;
    return std::move(result.store);
}

/// Files next to `file` whose name starts with its name plus ".corrupt-".
std::vector<fs::path> MovedAside(const fs::path& file) {
    std::vector<fs::path> found;
    const std::string prefix = file.filename().string() + ".corrupt-";
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        // A moved file may bring its log and shared memory files along; they are left out so the
        // count is one per damaged save.
        if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm")) found.push_back(entry.path());
    }
    return found;
}

/// Runs `body` in a child process and returns its exit status; the child leaves with
/// _exit so nothing of the parent's (open stores, test state) is torn down twice.
int RunInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    // A body that returns has its local objects destroyed first, including any open store. To die
    // without closing, the body must call _exit itself.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal maps to 128 plus the signal number, for example 139 for signal 11, so a
    // crashed child cannot look like success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Returns "ok" for a sound database, otherwise the first problem SQLite reports; "cannot open"
// also stands when the query itself fails.
std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Opened without the create flag, so a missing file is reported instead of being replaced by
    // an empty, healthy one.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The text belongs to the statement and is freed here, so it has to be copied into
        // `result` before. Finalizing a null statement does nothing, which covers a failed
        // prepare.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    // Must stay above `file`, whose initializer uses it: members are initialized in the order of
    // declaration.
    TempFolder folder;
    fs::path file = folder.path() / "save.db";
    LogCapture log;
};

} // namespace

// Takes one key through absent, int, string and float. Getters are strict about type: a getter of
// another type returns the caller's default instead of converting.
TEST(KeyValueStoreValues, AbsentKeysAndOtherTypesGiveTheDefault) {
    auto store = KeyValueStore::InMemory();
    EXPECT_EQ(store->GetInt("n"), 0);
    EXPECT_EQ(store->GetInt("n", 50), 50);
    EXPECT_EQ(store->GetFloat("n", 100.0f), 100.0f);
    EXPECT_EQ(store->GetString("n", "CLOTH SHOP"), "CLOTH SHOP");
    EXPECT_FALSE(store->HasKey("n"));

    store->SetInt("n", 7);
    EXPECT_TRUE(store->HasKey("n"));
    EXPECT_EQ(store->GetInt("n", 50), 7);
    EXPECT_EQ(store->GetFloat("n", 1.5f), 1.5f) << "an int is not read as a float";
    EXPECT_EQ(store->GetString("n", "d"), "d");

    store->SetString("n", "");
    EXPECT_TRUE(store->HasKey("n")) << "presence, not content";
    EXPECT_EQ(store->GetString("n", "d"), "");
    EXPECT_EQ(store->GetInt("n", 50), 50) << "replacing a key replaces its type";

    store->SetFloat("n", 0.5f);
    EXPECT_EQ(store->GetFloat("n"), 0.5f);
    EXPECT_EQ(store->GetString("n", "d"), "d");
}

TEST(KeyValueStoreValues, PendingCountsChangedKeysOnce) {
    auto store = KeyValueStore::InMemory();
    store->SetInt("a", 1);
    store->SetInt("a", 2);
    store->SetFloat("b", 1.0f);
    // Two, not three: the second write to "a" replaces the first one still waiting.
    EXPECT_EQ(store->PendingCount(), 2u);
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(store->PendingCount(), 0u);
    // Compared with the committed value, which is 2 and not the overwritten 1.
    store->SetInt("a", 2);
    EXPECT_EQ(store->PendingCount(), 0u) << "writing the value already stored changes nothing";
    store->SetFloat("b", -0.0f);
    EXPECT_EQ(store->PendingCount(), 1u) << "-0 is a different float from 0";
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopeningExactly) {
    const std::string withNul("a\0b", 3);
    const std::vector<float> floats = {0.1f, -0.0f, 1.0f / 3.0f, std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()};
    {
        auto store = OpenOrFail(file);
        store->SetInt("min", std::numeric_limits<std::int32_t>::min());
        store->SetInt("max", std::numeric_limits<std::int32_t>::max());
        for (std::size_t i = 0; i < floats.size(); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->SetString("empty", "");
        store->SetString("nul", withNul);
        store->SetString("text", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \"quoted\" 'x'; DROP TABLE entries;");
        store->SetInt("Robert'); DROP TABLE entries;--", 3);
        store->SetInt("changes type", 1);
        store->SetString("changes type", "now text");
        EXPECT_TRUE(store->Flush());
    }
    auto store = OpenOrFail(file);
    EXPECT_EQ(store->Size(), 14u);
    EXPECT_EQ(store->GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store->GetInt("max"), std::numeric_limits<std::int32_t>::max());
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(Bits(store->GetFloat("f" + std::to_string(i))), Bits(floats[i]))
            << "float " << i;
    EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("nul"), withNul);
    EXPECT_EQ(store->GetString("text"), "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \"quoted\" 'x'; DROP TABLE entries;");
    EXPECT_EQ(store->GetInt("Robert'); DROP TABLE entries;--"), 3);
    EXPECT_EQ(store->GetString("changes type"), "now text");
    EXPECT_EQ(store->GetInt("changes type", -1), -1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(KeyValueStoreTest, OnlyCommittedWritesReachTheFile) {
    // The child dies without closing the store: what it committed must be in the
    // file, what it only set must not be.
    const int status = RunInChild([&] {
        auto result = KeyValueStore::Open(file);
        if (!result.ok()) return 1;
        result.store->SetInt("committed", 1);
        result.store->SetString("also committed", "x");
        if (!result.store->Commit()) return 2;
        // Set after the commit, so the old value 1 must be what the file gives back.
        result.store->SetInt("committed", 2);
        result.store->SetInt("never committed", 3);
        // Leaves from inside the lambda on purpose. A return would destroy `result`, and closing a
        // store commits its pending writes, including the ones that must not appear.
        _exit(0);
    });
    ASSERT_EQ(status, 0);
    auto store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("committed"), 1);
    EXPECT_EQ(store->GetString("also committed"), "x");
    EXPECT_FALSE(store->HasKey("never committed"));
}

TEST_F(KeyValueStoreTest, ReopeningReadsBackWhatTheFileHolds) {
    auto store = OpenOrFail(file);
    store->SetInt("level", 4);
    store->SetFloat("cash", 12.25f);
    store->SetString("list", R"({"list":[]})");
    // The three values are still pending here, so Reopen has to save them before it reads the file
    // again, or they would be lost.
    ASSERT_TRUE(store->Reopen());
    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_EQ(store->GetInt("level"), 4);
    EXPECT_FLOAT_EQ(store->GetFloat("cash"), 12.25f);
    EXPECT_EQ(store->GetString("list"), R"({"list":[]})");
    store->SetInt("level", 5); // still writable afterwards
    store.reset();
    EXPECT_EQ(OpenOrFail(file)->GetInt("level"), 5);

    auto memory = KeyValueStore::InMemory();
    memory->SetInt("kept", 1);
    // With no file to read from, reopening succeeds and keeps the contents.
    EXPECT_TRUE(memory->Reopen());
    EXPECT_EQ(memory->GetInt("kept"), 1);
}

TEST_F(KeyValueStoreTest, ClosingCommitsPendingWrites) {
    // The temporary store is destroyed at the semicolon; that both commits the value and frees the
    // file for the next open.
    OpenOrFail(file)->SetInt("Light", 40);
    EXPECT_EQ(OpenOrFail(file)->GetInt("Light"), 40);
}

TEST_F(KeyValueStoreTest, FlushedValuesSurviveAKillDuringLaterWrites) {
    // Lets the child tell the parent that it is well past its flush, so the kill cannot come too
    // early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        auto result = KeyValueStore::Open(file);
        if (!result.ok()) _exit(1);
        KeyValueStore& store = *result.store;
        for (int i = 0; i < 200; ++i) store.SetInt("flushed" + std::to_string(i), i);
        store.SetString("flushed text", std::string(5000, 'x'));
        if (!store.Flush()) _exit(2);
        // Unflushed frames from here on, big enough to grow the log and trigger checkpoints.
        for (int frame = 0;; ++frame) {
            // Lengths run from 300 to 999 characters and change with each frame, so every commit
            // has real changes to write.
            for (int k = 0; k < 20; ++k) store.SetString("later" + std::to_string(k), std::string(300 + frame % 700, 'y'));
            store.SetInt("flushed0", 0); // same value: rewriting must not disturb it
            store.Commit();
            // Reported after 51 committed frames, while the loop carries on writing until it is
            // killed.
            if (frame == 50) {
                const char go = 1;
                if (write(ready[1], &go, 1) != 1) _exit(3);
            }
        }
    }
    // The parent gives up its copy of the write end. Otherwise a child that exits early would
    // leave the read below waiting forever instead of returning 0.
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1) << "the child failed before its unflushed writes";
    close(ready[0]);
    // Lets the child run on for 20 ms more, so the kill falls at an arbitrary point in its writes.
    usleep(20000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child must have died by the signal; a normal exit would mean one of its own checks
    // failed.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(IntegrityCheck(file), "ok");
    auto store = OpenOrFail(file);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(store->GetInt("flushed" + std::to_string(i), -1), i) << i;
    EXPECT_EQ(store->GetString("flushed text"), std::string(5000, 'x'));
    // Recovering from a kill is ordinary business and must not be logged as trouble.
    EXPECT_TRUE(log.lines().empty());
    store.reset();
    EXPECT_EQ(IntegrityCheck(file), "ok");
}

namespace {

/// A file system layer under SQLite that ends the process (as a kill would, with what was
/// written so far left on disk) at the n-th write, truncation or sync of any of its files.
class DyingVfs {
public:
    /// Makes it SQLite's default for the rest of the process, to die at operation `n` (from 1).
    static void Install(int n) {
        budget = n;
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = "dying";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        vfs.xOpen = Open;
        sqlite3_vfs_register(&vfs, 1);
    }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* inner;
    };
    static sqlite3_file* Inner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->inner; }
    static void Count() {
        if (--budget == 0) _exit(42);
    }
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* shim = reinterpret_cast<File*>(file);
        shim->inner = reinterpret_cast<sqlite3_file*>(shim + 1);
        const int rc = real->xOpen(real, name, shim->inner, flags, outFlags);
        shim->base.pMethods = shim->inner->pMethods ? &methods : nullptr;
        return rc;
    }
    static inline int budget = 0;
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline const sqlite3_io_methods methods = {
        3,
        [](sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); },
        [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return Inner(f)->pMethods->xRead(Inner(f), b, n, at); },
        [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
            Count();
            return Inner(f)->pMethods->xWrite(Inner(f), b, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) {
            Count();
            return Inner(f)->pMethods->xTruncate(Inner(f), size);
        },
        [](sqlite3_file* f, int flags) {
            Count();
            return Inner(f)->pMethods->xSync(Inner(f), flags);
        },
        [](sqlite3_file* f, sqlite3_int64* size) { return Inner(f)->pMethods->xFileSize(Inner(f), size); },
        [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xLock(Inner(f), lock); },
        [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xUnlock(Inner(f), lock); },
        [](sqlite3_file* f, int* out) { return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return Inner(f)->pMethods->xFileControl(Inner(f), op, arg); },
        [](sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); },
        [](sqlite3_file* f) { return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return Inner(f)->pMethods->xShmMap(Inner(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) { return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags); },
        [](sqlite3_file* f) { Inner(f)->pMethods->xShmBarrier(Inner(f)); },
        [](sqlite3_file* f, int remove) { return Inner(f)->pMethods->xShmUnmap(Inner(f), remove); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Inner(f)->pMethods->xFetch(Inner(f), at, n, out); },
        [](sqlite3_file* f, sqlite3_int64 at, void* p) { return Inner(f)->pMethods->xUnfetch(Inner(f), at, p); },
    };
};

} // namespace

TEST_F(KeyValueStoreTest, AKillAtEveryWriteLeavesASoundSaveOfWholeCommits) {
    // Each run dies at one more of the file system's writes, truncations and syncs, from a save's
    // first start on: every save left behind opens without a word, and its keys come from whole
    // commits. Also for a file from before files were marked, with a log of its own.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } starts[] = {
        {"a new save", [](const fs::path&) {}},
        {"an unmarked file with a log of its own",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
             sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER"
                              " NOT NULL, value) WITHOUT ROWID; PRAGMA wal_checkpoint(TRUNCATE);"
                              "INSERT INTO entries VALUES('a', 0, 0), ('b', 0, 0);", nullptr, nullptr, nullptr);
             const std::string ownLog = ReadBytes(f.string() + "-wal");
             sqlite3_close(db);
             WriteBytes(f.string() + "-wal", ownLog);
         }},
    };
    for (const auto& start : starts) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(start.name) + ", dying at operation " + std::to_string(n));
            TempFolder here;
            const fs::path save = here.path() / "save.db";
            start.make(save);
            const int status = RunInChild([&] {
                DyingVfs::Install(n);
                auto result = KeyValueStore::Open(save);
                if (!result.ok()) return 1;
                for (int value = 1; value <= 3; ++value) {
                    result.store->SetInt("a", value);
                    result.store->SetString("b", std::string(3000 * value, 'b'));
                    if (!(value == 2 ? result.store->Flush() : result.store->Commit())) return 2;
                }
                result.store.reset();
                return 0;
            });
            ASSERT_TRUE(status == 0 || status == 42) << "the child failed with " << status;
            log.Clear();
            auto store = OpenOrFail(save);
            ASSERT_TRUE(store);
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
            const int a = store->GetInt("a");
            EXPECT_TRUE(a == 0 ? store->GetInt("b", -1) == 0 || !store->HasKey("b")
                               : store->GetString("b") == std::string(3000 * a, 'b'))
                << "a = " << a;
            EXPECT_TRUE(MovedAside(here.path() / "save.db").empty());
            store.reset();
            EXPECT_EQ(IntegrityCheck(save), "ok");
            if (status == 0) break; // the run got through without dying
            ASSERT_LT(n, 500);
        }
    }
}

namespace {

// One way to leave a file that the store cannot use. `make` receives the path and builds the file
// there; `name` becomes part of the test's name.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;
};

void MakeStoreWithManyPages(const fs::path& file) {
    {
        auto store = KeyValueStore::Open(file).store;
        // 300 values of 200 bytes are about 60,000 bytes, more than 14 blocks of 4096, so there is
        // enough file to damage in the middle.
        for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    ASSERT_FALSE(fs::exists(file.string() + "-wal")) << "closing should have folded the log into the file";
}

const Damage kDamages[] = {
    {"Text", [](const fs::path& file) { WriteBytes(file, "this is not a database, just a text file\n"); }},
    {"Zeros", [](const fs::path& file) { WriteBytes(file, std::string(8192, '\0') + "x"); }},
    {"DamagedPages",
     [](const fs::path& file) {
         MakeStoreWithManyPages(file);
         std::string bytes = ReadBytes(file);
         ASSERT_GT(bytes.size(), 6u * 4096);
         // Overwrites bytes 4096 to 12287 and leaves the first 4096 alone. The SQLite header stays
         // intact, so the damage cannot be seen from the start of the file.
         for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(i * 7 + 13);
         WriteBytes(file, bytes);
     }},
    {"TruncatedFile",
     [](const fs::path& file) {
         MakeStoreWithManyPages(file);
         // The header survives, but it describes a database twice as long as what is left.
         fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"OtherDatabase",
     [](const fs::path& file) {
         // A healthy SQLite file that simply is not a save: it lacks the store's table. It is
         // treated like damage and preserved, not written into.
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE photos(id INTEGER, data BLOB); INSERT INTO photos VALUES(1, x'00ff');", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
     }},
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be shown
// as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// The base fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DamagedFileTest : public KeyValueStoreTest, public ::testing::WithParamInterface<Damage> {};

} // namespace

TEST_P(DamagedFileTest, IsMovedAsideUnchangedAndTheGameStartsFresh) {
    GetParam().make(file);
    const std::string original = ReadBytes(file);
    // Drops whatever building the damaged file logged, so the single line counted below belongs to
    // the open under test.
    log.Clear();

    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Size(), 0u);

    const auto aside = MovedAside(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].parent_path(), file.parent_path());
    // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files.
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the damaged file must be kept byte for byte";
    EXPECT_FALSE(fs::exists(aside[0].string() + "-wal")) << "no empty log is made beside the moved file";

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find(aside[0].string()), std::string::npos) << log.lines()[0].text;

    store->SetInt("Light", 10);
    store.reset();
    // The fresh file must be accepted as a normal save: the value comes back, nothing else is
    // moved, and no second line is logged.
    EXPECT_EQ(OpenOrFail(file)->GetInt("Light"), 10);
    EXPECT_EQ(MovedAside(file).size(), 1u) << "the fresh file is good and stays";
    EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFileTest, ::testing::ValuesIn(kDamages),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(KeyValueStoreTest, SecondDamagedFileGetsItsOwnName) {
    for (int round = 0; round < 2; ++round) {
        // The content differs per round, so the final comparison shows that the second file did
        // not replace the first.
        WriteBytes(file, "garbage " + std::to_string(round));
        OpenOrFail(file);
    }
    const auto aside = MovedAside(file);
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_TRUE(ReadBytes(aside[0]) != ReadBytes(aside[1]));
}

TEST_F(KeyValueStoreTest, FileInUseIsAnErrorAndLeavesItAlone) {
    auto first = OpenOrFail(file);
    first->SetInt("Cash", 5);
    ASSERT_TRUE(first->Flush());

    // Opened from the same process, so the exclusive hold must work between two stores here and
    // not just between processes.
    auto second = KeyValueStore::Open(file);
    EXPECT_FALSE(second.ok());
    EXPECT_NE(second.error.find("in use"), std::string::npos) << second.error;
    // A busy file must not be taken for a damaged one; moving it would pull it from under the
    // first store.
    EXPECT_TRUE(MovedAside(file).empty());

    first->SetInt("Cash", 6);
    first.reset();
    EXPECT_EQ(OpenOrFail(file)->GetInt("Cash"), 6);
}

TEST_F(KeyValueStoreTest, AnotherProcessIsRefusedForAsLongAsTheStoreIsOpen) {
    // The child holds the store open through commits and flushes; the parent, another
    // process, must be refused at every point, and the child's save stays sound.
    OpenOrFail(file)->SetInt("Cash", -1); // a save from an earlier run
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(toParent[0]);
        close(toChild[1]);
        auto result = KeyValueStore::Open(file);
        if (!result.ok()) _exit(1);
        for (int step = 0; step < 3; ++step) {
            result.store->SetInt("Cash", step);
            result.store->SetString("step", std::string(2000 + step, 'x'));
            if (!(step == 1 ? result.store->Flush() : result.store->Commit())) _exit(2);
            char go = 0;
            if (write(toParent[1], &step, 1) != 1 || read(toChild[0], &go, 1) != 1) _exit(3);
        }
        result.store.reset();
        _exit(0);
    }
    close(toParent[1]);
    close(toChild[0]);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        char ready = 0;
        ASSERT_EQ(read(toParent[0], &ready, 1), 1) << "the child failed";
        auto second = KeyValueStore::Open(file);
        EXPECT_FALSE(second.ok());
        EXPECT_NE(second.error.find("in use by another running copy"), std::string::npos) << second.error;
        second.store.reset();
        const char go = 1;
        ASSERT_EQ(write(toChild[1], &go, 1), 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(toParent[0]);
    close(toChild[1]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(IntegrityCheck(file), "ok");
    auto store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("Cash"), 2);
    EXPECT_EQ(store->GetString("step"), std::string(2002, 'x'));
    EXPECT_TRUE(MovedAside(file).empty());
}

TEST_F(KeyValueStoreTest, FolderThatCannotHoldTheFileIsAnError) {
    // A plain file is used as if it were a folder, so the path below it cannot be created,
    // whatever the user's rights.
    WriteBytes(folder.path() / "plain-file", "x");
    auto result = KeyValueStore::Open(folder.path() / "plain-file" / "save.db");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("plain-file"), std::string::npos) << result.error;
}

TEST_F(KeyValueStoreTest, UnwritableFolderAndReadOnlyFileAreErrors) {
    // Permissions do not bind root, so the checks run as an unprivileged user then.
    const fs::path locked = folder.path() / "locked";
    const fs::path open = folder.path() / "open";
    // Two separate obstacles: "locked" loses its write permission, so no file can be created in
    // it, while "open" stays writable and only its save is read-only. The parent folder is widened
    // to 0755 because mkdtemp makes it private and the child may run as another user.
    fs::create_directory(locked);
    fs::create_directory(open);
    OpenOrFail(open / "save.db")->SetInt("Cash", 1);
    const std::string before = ReadBytes(open / "save.db");
    chmod(folder.path().c_str(), 0755);
    chmod(locked.c_str(), 0555);
    chmod(open.c_str(), 0777);
    chmod((open / "save.db").c_str(), 0444);

    const int status = RunInChild([&] {
        // The group changes first, since after setuid the process would no longer be allowed to
        // change it. Exit code 10 separates a failed switch from the checks numbered 1 to 3.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
        // The child's memory is a copy, so the parent's capture would not show its lines; the
        // child has to check them itself.
        LogCapture childLog;
        auto inLocked = KeyValueStore::Open(locked / "save.db");
        if (inLocked.ok() || inLocked.error.find("Cannot open or create") == std::string::npos) return 1;
        auto readOnly = KeyValueStore::Open(open / "save.db");
        if (readOnly.ok() || readOnly.error.find("read-only") == std::string::npos) return 2;
        return childLog.lines().empty() ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadBytes(open / "save.db") == before);
    EXPECT_TRUE(MovedAside(open / "save.db").empty());
}

namespace {

/// Every file in `folder` with its bytes: what "changes nothing" compares.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    // Keyed by file name, so a created, removed or renamed file shows up as well as changed bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

/// A save whose file holds `inFile` and whose write-ahead log holds `inLog` on top: the
/// process that wrote it died before the log was folded in.
void MakeSaveWithLog(const fs::path& file, const std::string& prefix, int inFile, int inLog) {
    // Flush puts the first batch in the file, then Commit leaves the second in the log, and _exit
    // keeps the destructor from folding it in. With prefix "mine", 20 and 3, the save holds mine0
    // to mine19 and minelog0 to minelog2.
    const int status = RunInChild([&] {
        auto result = KeyValueStore::Open(file);
        if (!result.ok()) return 1;
        for (int i = 0; i < inFile; ++i) result.store->SetInt(prefix + std::to_string(i), i);
        if (!result.store->Flush()) return 2;
        for (int i = 0; i < inLog; ++i) result.store->SetString(prefix + "log" + std::to_string(i), "only in the log");
        if (!result.store->Commit()) return 3;
        _exit(0);
    });
    // In a helper, a failed ASSERT only leaves the helper; the calling test carries on with the
    // failure recorded.
    ASSERT_EQ(status, 0);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

/// Files beside `file` named "<file>-wal.foreign-...".
std::vector<fs::path> ForeignLogsAside(const fs::path& file) {
    std::vector<fs::path> found;
    const std::string prefix = file.filename().string() + "-wal.foreign-";
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
}

struct ForeignLog {
    const char* name;
    /// Puts a log that is not the save's own beside `file`, which holds keys "mine0".."mine199".
    std::function<void(const fs::path& file, const fs::path& scratch)> make;
    bool fileStays; ///< false when there is no save file beside the log
};

// Takes only the log of a second save and puts it where `file` would have its own. The other save
// is built in `scratch`, so its files do not mix with those being checked.
void LogOfAnotherSave(const fs::path& file, const fs::path& scratch) {
    MakeSaveWithLog(scratch / "other.db", "theirs", 50, 5);
    fs::copy_file(scratch / "other.db-wal", file.string() + "-wal", fs::copy_options::overwrite_existing);
}

const ForeignLog kForeignLogs[] = {
    {"AnotherSave", LogOfAnotherSave, true},
    {"PlainDatabaseWithOtherPages",
     [](const fs::path& file, const fs::path& scratch) {
         const fs::path other = scratch / "plain.db";
         sqlite3* db = nullptr;
         sqlite3_open(other.c_str(), &db);
         // The page size has to be set before WAL mode is entered, since it is fixed afterwards.
         // The table is also called entries, so that a replay of this log could show up as a key
         // "theirs".
         sqlite3_exec(db, "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; CREATE TABLE entries(key, type, value);"
                          "INSERT INTO entries VALUES('theirs', 0, 1);", nullptr, nullptr, nullptr);
         // Copied while open, so its log still holds the frames.
         fs::copy_file(other.string() + "-wal", file.string() + "-wal", fs::copy_options::overwrite_existing);
         // Must come after the copy: closing the last connection folds the log into the database
         // and deletes it.
         sqlite3_close(db);
     },
     true},
    {"NoSaveFileBesideIt",
     [](const fs::path& file, const fs::path& scratch) {
         LogOfAnotherSave(file, scratch);
         // Removed last, leaving a log with no save beside it; the store then has to start empty
         // instead of building data from it.
         fs::remove(file);
     },
     false},
};

void PrintTo(const ForeignLog& log, std::ostream* out) { *out << log.name; }

class ForeignLogTest : public KeyValueStoreTest, public ::testing::WithParamInterface<ForeignLog> {
protected:
    TempFolder scratch;
};

} // namespace

TEST_P(ForeignLogTest, IsMovedAsideAndNeverReplayed) {
    {
        auto store = OpenOrFail(file);
        for (int i = 0; i < 200; ++i) store->SetInt("mine" + std::to_string(i), i);
    }
    GetParam().make(file, scratch.path());
    // Taken after `make`, so both snapshots show the state the open will meet. When the save was
    // removed this one is empty, and it is compared only if the file stays.
    const std::string fileBefore = ReadBytes(file);
    const std::string foreign = ReadBytes(file.string() + "-wal");
    log.Clear();

    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    // "theirs" is the key in the plain database, "theirs0" the first key of the other save;
    // between them they cover all the logs used here.
    EXPECT_FALSE(store->HasKey("theirs")) << "nothing of the other file's log";
    EXPECT_FALSE(store->HasKey("theirs0"));
    // The save's own 200 keys, or none when only the log was there.
    EXPECT_EQ(store->Size(), GetParam().fileStays ? 200u : 0u);
    if (GetParam().fileStays) {
        EXPECT_EQ(store->GetInt("mine199", -1), 199);
        EXPECT_TRUE(ReadBytes(file) == fileBefore) << "the good file is untouched";
        EXPECT_TRUE(MovedAside(file).empty()) << "the file is good, only the log is foreign";
    }
    const auto aside = ForeignLogsAside(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == foreign) << "the log is kept as it was";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("does not belong"), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find(aside[0].string()), std::string::npos) << log.lines()[0].text;

    store->SetInt("after", 1);
    store.reset();
    store = OpenOrFail(file);
    EXPECT_EQ(store->GetInt("after"), 1);
    EXPECT_EQ(log.lines().size(), 1u) << "the save's own log is replayed without a word";
    store.reset();
    EXPECT_EQ(IntegrityCheck(file), "ok");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignLogTest, ::testing::ValuesIn(kForeignLogs),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(KeyValueStoreTest, OwnLogIsReplayedAndSoIsAnUnmarkedFilesLog) {
    // The save's own log after a crash.
    MakeSaveWithLog(file, "mine", 20, 3);
    // The last of the three log entries, so the log must have been replayed to its end.
    EXPECT_EQ(OpenOrFail(file)->GetString("minelog2"), "only in the log");

    // A file written before files carried a mark, with a log of its own: still replayed.
    const fs::path old = folder.path() / "old.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
    // The checkpoint moves the new table into the file and empties the log, so the log read next
    // starts with the insert.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                     " value) WITHOUT ROWID; PRAGMA wal_checkpoint(TRUNCATE);"
                     "INSERT INTO entries VALUES('Cash', 1, 130.0);", nullptr, nullptr, nullptr);
    // Read while the connection is open, because closing deletes the log. Writing the copy back
    // afterwards recreates what a writer that died would have left.
    const std::string oldLog = ReadBytes(old.string() + "-wal");
    sqlite3_close(db);
    WriteBytes(old.string() + "-wal", oldLog);
    ASSERT_FALSE(oldLog.empty());
    {
        auto store = OpenOrFail(old);
        EXPECT_EQ(store->GetFloat("Cash"), 130.0f);
        // A write followed by a normal close; after this the file can tell its own log from
        // another's, which the last part checks.
        store->SetInt("Light", 5);
    }
    EXPECT_TRUE(ForeignLogsAside(old).empty());
    EXPECT_TRUE(log.lines().empty());

    // From now on it carries a mark, so another save's log is told apart from its own.
    TempFolder scratch;
    LogOfAnotherSave(old, scratch.path());
    auto store = OpenOrFail(old);
    // Stored by the previous open and already in the file, so putting aside the foreign log must
    // not lose it.
    EXPECT_EQ(store->GetInt("Light"), 5);
    EXPECT_FALSE(store->HasKey("theirs0"));
    EXPECT_EQ(ForeignLogsAside(old).size(), 1u);
}

TEST_F(KeyValueStoreTest, ABackupPutBackBesideANewerLogIsKeptAndTheLogSetAside) {
    // The player copies the save away, plays on (the last run dies with a log of its own
    // left), then puts the copy back. The log continues a later state of the same save: replayed
    // into the copy it would mix two states, so the copy is used as it is and the log set aside.
    {
        auto store = OpenOrFail(file);
        for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'b'));
    }
    const fs::path backup = folder.path() / "backup.db";
    fs::copy_file(file, backup);
    const int status = RunInChild([&] {
        auto result = KeyValueStore::Open(file);
        if (!result.ok()) return 1;
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 300; ++i)
                result.store->SetString("key" + std::to_string(i), std::string(60 + (i * 37 + round * 11) % 150, 'n'));
            if (!result.store->Flush()) return 2;
        }
        for (int i = 0; i < 300; i += 7) result.store->SetString("key" + std::to_string(i), "only in the log");
        if (!result.store->Commit()) return 3;
        _exit(0);
    });
    ASSERT_EQ(status, 0);
    const std::string laterLog = ReadBytes(file.string() + "-wal");
    ASSERT_FALSE(laterLog.empty());
    fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
    log.Clear();

    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(MovedAside(file).empty()) << "the copy put back is sound and stays";
    EXPECT_EQ(store->Size(), 300u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(store->GetString("key" + std::to_string(i)), std::string(100, 'b')) << i;
    const auto aside = ForeignLogsAside(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == laterLog);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("another state of this save"), std::string::npos) << log.lines()[0].text;

    // Played on from the copy, it replays its own log again.
    store.reset();
    const int playedOn = RunInChild([&] {
        auto result = KeyValueStore::Open(file);
        if (!result.ok()) return 1;
        result.store->SetString("key0", "after the copy");
        if (!result.store->Commit()) return 2;
        _exit(0);
    });
    ASSERT_EQ(playedOn, 0);
    store = OpenOrFail(file);
    EXPECT_EQ(store->GetString("key0"), "after the copy");
    EXPECT_EQ(store->GetString("key7"), std::string(100, 'b'));
    EXPECT_EQ(log.lines().size(), 1u);
    store.reset();
    EXPECT_EQ(IntegrityCheck(file), "ok");
}

namespace {

/// A file from before files were marked (keys "Cash" and "Light"), put back from a copy beside a
/// log that continues a later state of it: nothing tells the log apart, and replayed it damages
/// the file.
void PutBackAnUnmarkedCopyBesideALaterLog(const fs::path& file, const fs::path& scratch) {
    const auto run = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // Copied while the connection is open, so the log still holds its frames.
        if (fs::exists(file.string() + "-wal"))
            fs::copy_file(file.string() + "-wal", scratch / "later-wal", fs::copy_options::overwrite_existing);
        sqlite3_close(db);
    };
    run("PRAGMA journal_mode=WAL; CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
        " WITHOUT ROWID; INSERT INTO entries VALUES('Cash', 1, 130.0), ('Light', 0, 45);");
    fs::copy_file(file, scratch / "backup.db", fs::copy_options::overwrite_existing);
    run("PRAGMA wal_autocheckpoint=0; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
        " INSERT INTO entries SELECT 'key' || i, 2, printf('%.200c', 'x') FROM n; PRAGMA wal_checkpoint(TRUNCATE);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
        " INSERT INTO entries SELECT 'more' || i, 2, printf('%.200c', 'y') FROM n;");
    fs::copy_file(scratch / "backup.db", file, fs::copy_options::overwrite_existing);
    fs::copy_file(scratch / "later-wal", file.string() + "-wal", fs::copy_options::overwrite_existing);
}

} // namespace

TEST_F(KeyValueStoreTest, AFileSoundWithoutTheLogThatDamagesItIsKeptAndTheLogSetAside) {
    // The file on its own is sound, so it stays and only the log is set aside.
    TempFolder scratch;
    PutBackAnUnmarkedCopyBesideALaterLog(file, scratch.path());
    const std::string laterLog = ReadBytes(file.string() + "-wal");
    log.Clear();

    auto store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(MovedAside(file).empty()) << "the file alone is sound and stays";
    EXPECT_EQ(store->Size(), 2u);
    EXPECT_EQ(store->GetFloat("Cash"), 130.0f);
    EXPECT_EQ(store->GetInt("Light"), 45);
    const auto aside = ForeignLogsAside(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == laterLog);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find(aside[0].string()), std::string::npos) << log.lines()[0].text;
    store.reset();
    EXPECT_EQ(IntegrityCheck(file), "ok");
}

TEST_F(KeyValueStoreTest, LogStaysSmallOverManyRewrites) {
    // Small live data rewritten often: the log must be folded in and start over long before
    // it reaches the megabytes a default-sized log grows to.
    auto store = OpenOrFail(file);
    const fs::path logFile = file.string() + "-wal";
    std::uintmax_t largest = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        // Ten values of 400 bytes are 4,000 bytes a frame, or 6,000,000 over 1500 frames, so a log
        // that is not folded in would far exceed the limit below.
        for (int k = 0; k < 10; ++k) store->SetString("key" + std::to_string(k), std::string(400, 'a' + (frame + k) % 26));
        ASSERT_TRUE(store->Commit());
        // With an error code the call does not throw; it returns the largest possible value, so a
        // missing log fails the limit instead of passing as zero.
        std::error_code ec;
        largest = std::max(largest, fs::file_size(logFile, ec));
    }
    EXPECT_LE(largest, 512u * 1024u);
    store.reset();
    // (1499 + 9) % 26 is 0, so the last frame left "key9" filled with 'a'.
    EXPECT_EQ(OpenOrFail(file)->GetString("key9"), std::string(400, 'a' + (1499 + 9) % 26));
}

namespace {

/// A 600 KiB file system of its own; tests skip where mounting is not allowed.
class SmallDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (mount("tmpfs", disk.path().c_str(), "tmpfs", 0, "size=600k") != 0)
            GTEST_SKIP() << "cannot mount a small file system here (needs root): " << std::strerror(errno);
        mounted = true;
    }
    // Runs even when SetUp skipped the test, hence the flag. Unmounting comes before the fixture's
    // members are destroyed, so `disk` then removes an ordinary folder.
    void TearDown() override {
        if (mounted) umount(disk.path().c_str());
    }

    /// Writes a filler file until the disk is full, or until only `leftBytes` are free.
    void FillTheDisk(std::uintmax_t leftBytes = 0) {
        std::ofstream filler(disk.path() / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (fs::space(disk.path()).available >= leftBytes + block.size() && filler.write(block.data(), block.size()))
            filler.flush();
    }

    TempFolder disk;
    bool mounted = false;
    LogCapture log;
};

} // namespace

TEST_F(SmallDiskTest, SavingGoesOnWhileTheDataFits) {
    const fs::path file = disk.path() / "save.db";
    auto store = OpenOrFail(file);
    // Returns whether the commit went through. The letters shift with each round, so all ten
    // values really change.
    const auto rewrite = [&](int round) {
        for (int k = 0; k < 10; ++k) store->SetString("key" + std::to_string(k), std::string(400, 'a' + (round + k) % 26));
        return store->Commit();
    };
    // Rewrites on a nearly full disk: 4 KiB of live data, far below its size.
    for (int round = 0; round < 300; ++round) ASSERT_TRUE(rewrite(round)) << "round " << round;

    // A log that is still growing when the disk fills up to the last byte: folding it into
    // the file frees what the next commit needs.
    store.reset();
    // Closing and reopening folds away the old log, so the three rounds that follow grow a new
    // one.
    store = OpenOrFail(file);
    for (int round = 300; round < 303; ++round) ASSERT_TRUE(rewrite(round));
    FillTheDisk();
    int saved = 0;
    for (int round = 303; round < 350; ++round) saved += rewrite(round) ? 1 : 0;
    // Rounds 303 to 349 are 47 commits, and not one may fail although the disk has no room left.
    EXPECT_EQ(saved, 47);
    store.reset();
    // 349 % 26 is 11, so the value from the last round is 400 times 'l'.
    EXPECT_EQ(OpenOrFail(file)->GetString("key0"), std::string(400, 'a' + 349 % 26));
}

TEST_F(SmallDiskTest, AFreshSaveGrowsAndKeepsSavingInTheLastFewKiB) {
    // A new save on a disk with less room than the log takes before it is folded in: the keys
    // are new, so the log holds pages the file has not got yet, and on a full disk the file
    // could not grow to take them. Live data of about 5 KiB fits in each of these.
    for (const std::uintmax_t freeKiB : {180u, 96u, 48u}) {
        SCOPED_TRACE(std::to_string(freeKiB) + " KiB free");
        const fs::path folder = disk.path() / std::to_string(freeKiB);
        fs::create_directory(folder);
        FillTheDisk(freeKiB * 1024);
        const fs::path file = folder / "save.db";
        auto store = OpenOrFail(file);
        ASSERT_TRUE(store);
        int saved = 0;
        for (int round = 0; round < 300; ++round) {
            for (int k = 0; k < 20; ++k)
                store->SetString("key" + std::to_string(k), std::string(200 + (round * 7 + k) % 60, 'a' + (round + k) % 26));
            saved += store->Commit() ? 1 : 0;
        }
        EXPECT_EQ(saved, 300);
        store.reset();
        EXPECT_EQ(OpenOrFail(file)->GetString("key19"), std::string(200 + (299 * 7 + 19) % 60, 'a' + (299 + 19) % 26));
        fs::remove_all(folder);
        fs::remove(disk.path() / "filler");
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
}

TEST_F(KeyValueStoreTest, ReadOnlyOpenReadsAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& scratch)> make;
        std::size_t keys;        ///< entries read; ignored when `error` is set
        const char* error;       ///< fragment of the open error, or null when it opens
        const char* logged;      ///< fragment of the one error line, or null for none
    };
    const Case cases[] = {
        {"own log after a crash", [](const fs::path& f, const fs::path&) { MakeSaveWithLog(f, "mine", 20, 3); }, 23,
         nullptr, nullptr},
        {"log of another save",
         [](const fs::path& f, const fs::path& scratch) {
             OpenOrFail(f)->SetInt("mine", 1);
             LogOfAnotherSave(f, scratch);
         },
         1, nullptr, "ignored and left as it is"},
        {"text file", [](const fs::path& f, const fs::path&) { WriteBytes(f, "not a database\n"); }, 0,
         "damaged", nullptr},
        {"damaged pages",
         [](const fs::path& f, const fs::path&) {
             MakeStoreWithManyPages(f);
             std::string bytes = ReadBytes(f);
             for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(i * 7 + 13);
             WriteBytes(f, bytes);
         },
         0, "left as it is", nullptr},
        {"no file", [](const fs::path&, const fs::path&) {}, 0, "There is no save file", nullptr},
        {"empty file", [](const fs::path& f, const fs::path&) { WriteBytes(f, ""); }, 0, nullptr, nullptr},
        {"sound file beside a log that damages it", PutBackAnUnmarkedCopyBesideALaterLog, 2, nullptr,
         "but sound without it; it is read without the log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder here, scratch;
        const fs::path save = here.path() / "save.db";
        c.make(save, scratch.path());
        const auto before = FolderContents(here.path());
        log.Clear();

        const auto opened = KeyValueStore::OpenReadOnly(save);
        EXPECT_TRUE(FolderContents(here.path()) == before) << "no file is created, moved or changed";
        if (c.error) {
            EXPECT_FALSE(opened.ok());
            EXPECT_NE(opened.error.find(c.error), std::string::npos) << opened.error;
        } else {
            ASSERT_TRUE(opened.ok()) << opened.error;
            EXPECT_EQ(opened.store->Size(), c.keys);
            EXPECT_FALSE(opened.store->HasKey("theirs0"));
            opened.store->SetInt("written", 1);
            EXPECT_TRUE(opened.store->Flush());
            EXPECT_TRUE(FolderContents(here.path()) == before) << "writes stay in memory";
        }
        if (c.logged) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].text.find(c.logged), std::string::npos) << log.lines()[0].text;
        } else {
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
        }
    }
}

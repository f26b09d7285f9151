#include "engine/platform/WriteAheadLog.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using engine::WriteAheadLog;

namespace {

// Works on its own copy, so the caller's bytes stay whole; an offset past the end changes nothing.
std::string Flipped(std::string bytes, std::size_t at, unsigned char mask) {
    if (at < bytes.size()) bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ mask);
    return bytes;
}

class WriteAheadLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wal-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        // Three transactions, copied while the connection is open so the log still holds them.
        const fs::path db = folder / "source.db";
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        // Each writing statement commits by itself, which makes three transactions. Automatic
        // checkpoints are off so that none of them moves into the main file, and 9000 bytes
        // outgrow a 4096-byte page, so the last one spans several frames.
        sqlite3_exec(handle,
                     "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x);"
                     "INSERT INTO t VALUES('one'); INSERT INTO t VALUES(zeroblob(9000));",
                     nullptr, nullptr, nullptr);
        fs::copy_file(db, folder / "base.db");
        {
            std::ifstream in(db.string() + "-wal", std::ios::binary);
            logBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Closing the last connection checkpoints the log and deletes it, so both copies have to
        // be taken before this.
        sqlite3_close(handle);
    }
    void TearDown() override { fs::remove_all(folder); }

    WriteAheadLog ReadBack(const std::string& bytes) {
        const fs::path file = folder / "copy-wal";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        WriteAheadLog log;
        std::string error;
        // Read succeeds for damaged bytes as well: damage shows as fewer frames, not as an error.
        EXPECT_TRUE(WriteAheadLog::Read(file, log, error)) << error;
        return log;
    }

    static std::size_t Commits(const WriteAheadLog& log) {
        return static_cast<std::size_t>(
            std::count_if(log.Frames().begin(), log.Frames().end(), [](const auto& f) { return f.commit; }));
    }

    fs::path folder;
    std::string logBytes;
};

} // namespace

TEST_F(WriteAheadLogTest, OnlyIntactCommittedTransactionsCount) {
    const WriteAheadLog whole = ReadBack(logBytes);
    ASSERT_EQ(Commits(whole), 3u);
    ASSERT_EQ(whole.PageSize(), 4096u);
    const std::size_t frame = 24 + whole.PageSize();
    // Frames of the second transaction start right after the first commit frame.
    std::size_t secondStart = 0;
    for (std::size_t i = 0; i < whole.Frames().size(); ++i)
        if (whole.Frames()[i].commit) {
            // The log has a 32-byte header, then frames of 24 + 4096 = 4120 bytes. If the first
            // commit is at index 1, two frames come before and the offset is 32 + 2 * 4120 = 8272.
            secondStart = 32 + (i + 1) * frame;
            break;
        }

    // Frame checksums build on one another, so damage in the second transaction costs the third as
    // well and leaves 1. A bad log header makes every frame unusable, hence 0.
    const struct {
        const char* name;
        std::function<std::string(std::string)> damage;
        std::size_t commits;
    } cases[] = {
        {"torn last frame", [](std::string b) { return b.substr(0, b.size() - 1); }, 2},
        {"page changed in the second transaction", [&](std::string b) { return Flipped(b, secondStart + 24 + 100, 0x55); },
         1},
        {"salt of a later frame from an older log", [&](std::string b) { return Flipped(b, secondStart + 8, 1); }, 1},
        {"header checksum wrong", [](std::string b) { return Flipped(b, 24, 1); }, 0},
        {"shorter than a header", [](std::string b) { return b.substr(0, 20); }, 0},
        {"empty", [](std::string) { return std::string(); }, 0},
        {"not a log", [](std::string b) { return std::string(b.size(), 'x'); }, 0},
    };
    for (const auto& c : cases) {
        const WriteAheadLog log = ReadBack(c.damage(logBytes));
        EXPECT_EQ(Commits(log), c.commits) << c.name;
        EXPECT_TRUE(log.Frames().empty() || log.Frames().back().commit) << c.name << ": frames past the last commit";
    }
}

TEST_F(WriteAheadLogTest, ApplyingTheLogGivesWhatSqliteReads) {
    std::string image;
    {
        std::ifstream in(folder / "base.db", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ReadBack(logBytes).ApplyTo(image);
    // Bytes 18 and 19 of a database header hold the write and read versions; 2 would make SQLite
    // look for a log.
    image[18] = image[19] = 1; // a plain file, no log of its own
    const fs::path applied = folder / "applied.db";
    std::ofstream(applied, std::ios::binary | std::ios::trunc) << image;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(applied.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), sum(length(x)) FROM t", -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), 2);
    // The text 'one' has length 3 and the blob 9000.
    EXPECT_EQ(sqlite3_column_int(query, 1), 9003);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

TEST_F(WriteAheadLogTest, BelongsOnlyToTheStateItContinues) {
    // Three transactions of a file marked 9 that make its states `first`, `first`+1, `first`+2,
    // each with page 1 in it, as the save writes them.
    const auto logOf = [&](std::uint32_t first) {
        const fs::path db = folder / ("states" + std::to_string(first) + ".db");
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
        std::string sql = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x);"
                          "PRAGMA user_version=9; PRAGMA wal_checkpoint(TRUNCATE);";
        for (std::uint32_t state = first, i = 0; i < 3; ++i, state = WriteAheadLog::NextState(state))
            sql += "BEGIN; PRAGMA application_id=" + std::to_string(state) + "; INSERT INTO t VALUES(1); COMMIT;";
        sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
        std::ifstream in(db.string() + "-wal", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        sqlite3_close(handle);
        return ReadBack(bytes);
    };
    std::string base;
    {
        std::ifstream in(folder / "base.db", std::ios::binary);
        base.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto header = [&](std::uint32_t mark, std::uint32_t state) {
        std::string bytes = base.substr(0, 100);
        for (int i = 0; i < 4; ++i) {
            bytes[60 + i] = static_cast<char>(mark >> (24 - 8 * i));
            bytes[68 + i] = static_cast<char>(state >> (24 - 8 * i));
        }
        return bytes;
    };
    const WriteAheadLog fiveToSeven = logOf(5);
    const WriteAheadLog acrossTheTop = logOf(0x7ffffffe);
    const struct {
        const char* name;
        const WriteAheadLog& log;
        std::uint32_t fileState;
        bool belongs;
    } cases[] = {
        {"the state it was written on", fiveToSeven, 4, true},
        {"folded in part of the way (a stop during the fold)", fiveToSeven, 6, true},
        {"folded in all the way", fiveToSeven, 7, true},
        {"an older copy put back", fiveToSeven, 3, false},
        {"a newer copy put back", fiveToSeven, 8, false},
        {"a file from before states were numbered", fiveToSeven, 0, false},
        {"numbers going round the top", acrossTheTop, 0x7ffffffd, true},
        {"numbers gone round the top", acrossTheTop, 1, true},
        {"an older copy with numbers going round", acrossTheTop, 0x7ffffffc, false},
    };
    for (const auto& c : cases) {
        const std::string why = c.log.Mismatch(header(9, c.fileState));
        EXPECT_EQ(why.empty(), c.belongs) << c.name << ": " << why;
        if (!c.belongs) {
            EXPECT_NE(why.find("another state of this save"), std::string::npos) << why;
        }
    }
    EXPECT_NE(fiveToSeven.Mismatch(header(8, 4)).find("marked 9"), std::string::npos) << "another save's log";
}

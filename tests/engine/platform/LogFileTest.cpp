#include "engine/platform/LogFile.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Log;
using engine::LogFile;

namespace {

class LogFileTest : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("logfile-test-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::LogCapture quiet; // keeps stderr clear while lines are logged

    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // One test takes write permission away from the folder; without it, anything left inside
        // could not be deleted.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

TEST_F(LogFileTest, EveryLevelReachesTheFileWhileItLives) {
    {
        LogFile file(folder);
        ASSERT_TRUE(file.ok()) << file.error();
        Log::Info("first line");
        Log::Warning("a warning");
        Log::Error("two\nlines");
        // Written as it goes, not only when the game ends.
        EXPECT_NE(Read(folder / LogFile::FileName).find("[error] two\nlines\n"), std::string::npos);
    }
    Log::Info("after the file closed");
    const std::string text = Read(folder / LogFile::FileName);
    EXPECT_NE(text.find("[info] first line\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] a warning\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("after the file closed"), std::string::npos) << text;
}

TEST_F(LogFileTest, ThePreviousRunsLogIsKeptBesideAndOlderOnesDropped) {
    // Both names start out taken, so starting a run has to replace the older text: the exact
    // comparison below would fail if it were kept or appended to.
    Write(folder / LogFile::PreviousFileName, "two runs ago\n");
    Write(folder / LogFile::FileName, "last run\n");
    {
        LogFile file(folder);
        Log::Info("this run");
    }
    EXPECT_EQ(Read(folder / LogFile::PreviousFileName), "last run\n");
    const std::string text = Read(folder / LogFile::FileName);
    EXPECT_NE(text.find("this run"), std::string::npos);
    EXPECT_EQ(text.find("last run"), std::string::npos);
}

// A folder or a pipe under the log's name is someone else's: neither moved nor written to (a
// pipe without a reader would hold the start up), and the game goes on without a log.
TEST_F(LogFileTest, SomethingOtherThanAFileUnderTheLogsNameIsLeftAlone) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node.js's files have no pipes or devices to put in the log's place, nor has a page";
#endif
    const fs::path log = folder / LogFile::FileName;
    const struct {
        const char* what;
        std::function<void()> make;
        const char* error;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(log); Write(log / "mine.txt", "the user's own\n"); }, " is a folder"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }, " is not a regular file"},
    };
    for (const auto& c : cases) {
        fs::remove_all(log);
        Write(folder / LogFile::PreviousFileName, "last run\n");
        c.make();
        const fs::file_type type = fs::status(log).type();
        {
            LogFile file(folder);
            EXPECT_FALSE(file.ok()) << c.what;
            EXPECT_EQ(file.error(), "the log file " + log.string() + c.error) << c.what;
            Log::Info("still logging");
        }
        EXPECT_EQ(fs::status(log).type(), type) << c.what << " stays where it is";
        if (type == fs::file_type::directory) {
            EXPECT_EQ(Read(log / "mine.txt"), "the user's own\n");
        }
        ASSERT_TRUE(fs::is_regular_file(folder / LogFile::PreviousFileName)) << c.what << " took the previous log's place";
        EXPECT_EQ(Read(folder / LogFile::PreviousFileName), "last run\n") << c.what;
    }
    fs::remove_all(log);
}

TEST_F(LogFileTest, WhenThePreviousLogCannotBeMovedAsideThisRunFollowsIt) {
    fs::create_directory(folder / LogFile::PreviousFileName); // a folder takes the previous log's name
    Write(folder / LogFile::FileName, "last run\n");
    {
        LogFile file(folder);
        ASSERT_TRUE(file.ok()) << file.error();
        Log::Info("this run");
    }
    const std::string text = Read(folder / LogFile::FileName);
    EXPECT_EQ(text.rfind("last run\n", 0), 0u) << text;
    EXPECT_NE(text.find("[warning] The previous log could not be moved aside"), std::string::npos) << text;
    EXPECT_NE(text.find("[info] this run\n"), std::string::npos) << text;
    EXPECT_TRUE(fs::is_directory(folder / LogFile::PreviousFileName));
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenLeavesTheGameGoingWithoutAFile) {
    // Permission bits don't stop root, so the folder would still be writable and ok() would not be
    // false.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    LogFile file(folder);
    EXPECT_FALSE(file.ok());
    EXPECT_NE(file.error().find(LogFile::FileName), std::string::npos) << file.error();
    Log::Info("still logging"); // must not crash or throw
}

} // namespace

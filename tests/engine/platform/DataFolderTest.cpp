#include "engine/platform/DataFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::DataFolder;

namespace {

/// Sets or clears an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because the pointer from getenv may no longer be valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Tells a variable that was unset from one that had a value. Nested scopes unwind in reverse,
    // so each puts back what it found.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer that ends in
        // them.
        std::string pattern = (fs::temp_directory_path() / "datafolder-XXXXXX").string();
        root = mkdtemp(pattern.data());
    }
    void TearDown() override {
        chmod(root.c_str(), 0700);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

} // namespace

TEST_F(DataFolderTest, DefaultFollowsXdgDataHomeThenHome) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(DataFolder::DefaultPath(), fs::path("/data/xdg/supermarket"));
    }
    // A relative path or an unset variable falls back to the folder under HOME.
    for (const char* ignored : {"relative/dir", "", static_cast<const char*>(nullptr)}) {
        ScopedEnv xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ(DataFolder::DefaultPath(), fs::path("/home/player/.local/share/supermarket"));
    }
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    // With neither variable there is nowhere to put the folder, so the path is empty and Prepare
    // reports failure.
    EXPECT_TRUE(DataFolder::DefaultPath().empty());
    EXPECT_FALSE(DataFolder::Prepare().ok());
}

TEST_F(DataFolderTest, PrepareCreatesTheFolderWithItsParents) {
    ScopedEnv xdg("XDG_DATA_HOME", root.c_str());
    const auto byDefault = DataFolder::Prepare();
    ASSERT_TRUE(byDefault.ok()) << byDefault.error;
    EXPECT_EQ(byDefault.path, root / "supermarket");
    EXPECT_TRUE(fs::is_directory(root / "supermarket"));

    // A path given by the caller is used as it is, without the "supermarket" part, and missing
    // parents are created.
    const auto overridden = DataFolder::Prepare(root / "a" / "b");
    ASSERT_TRUE(overridden.ok()) << overridden.error;
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    EXPECT_EQ(DataFolder::SaveFile(overridden.path), root / "a" / "b" / "save.db");
}

TEST_F(DataFolderTest, FileInTheWayIsAnError) {
    std::ofstream(root / "taken") << "x";
    const auto result = DataFolder::Prepare(root / "taken");
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("not a folder"), std::string::npos) << result.error;
    EXPECT_FALSE(DataFolder::Prepare(root / "taken" / "below").ok());
}

TEST_F(DataFolderTest, UnwritableFolderIsAnError) {
    fs::create_directory(root / "locked");
    // mkdtemp makes the root accessible to its owner only. The child may switch to another user,
    // who must still pass through it to reach the locked folder.
    chmod(root.c_str(), 0755);
    chmod((root / "locked").c_str(), 0555);
    // Permissions do not bind root, so the check runs as an unprivileged user then.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is dropped first, since the process may no longer change it once it has given
        // up root.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        const auto existing = DataFolder::Prepare(root / "locked");
        if (existing.ok() || existing.error.find("not writable") == std::string::npos) _exit(1);
        if (DataFolder::Prepare(root / "locked" / "new").ok()) _exit(2);
        // _exit ends the child without running the parent's exit handlers or the rest of the test
        // program. The different codes show which check failed.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code is only meaningful if the child ended normally, not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DataFolderTest, LockKeepsEveryOtherHolderOutUntilItEnds) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no second process under Node.js, and a page's file locks always succeed (a Web Lock keeps tabs apart)";
#endif
    const std::string inUse = "The data folder '" + root.string() + "' is in use by another running copy of the game";
    auto second = [&] {
        const pid_t pid = fork();
        if (pid == 0) {
            const engine::DataFolderLock other(root);
            _exit(other.ok() ? 1 : other.error() == inUse + " (process " + std::to_string(getppid()) + ")." ? 0 : 2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    {
        const engine::DataFolderLock lock(root);
        ASSERT_TRUE(lock.ok()) << lock.error();
        // Reading the file and closing it again, as anything in the process might, keeps the lock.
        std::string owner;
        std::ifstream(root / engine::DataFolderLock::FileName) >> owner;
        EXPECT_EQ(owner, std::to_string(getpid()));
        EXPECT_EQ(second(), 0) << "another process is refused and told who holds the folder";
        const engine::DataFolderLock again(root);
        EXPECT_FALSE(again.ok()) << "a second holder in the same process is refused too";
    }
    EXPECT_EQ(second(), 1) << "the lock ends with its holder";
    const engine::DataFolderLock later(root);
    EXPECT_TRUE(later.ok()) << later.error();

    // A folder that cannot be locked is no reason to stop the game; it goes on and is told why.
    const engine::DataFolderLock missing(root / "absent");
    EXPECT_TRUE(missing.ok());
    EXPECT_NE(missing.warning().find("Cannot make the lock file"), std::string::npos) << missing.warning();
    EXPECT_TRUE(later.warning().empty());
}

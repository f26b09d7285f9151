/*
 * Builds a throwaway folder tree and asks app::LocateContent which content folder it picks for a
 * given override, executable path and built-in source path. A set override decides alone, so a bad
 * one is an error even while the installed copy exists; with an empty override the folder found
 * from the executable comes before the built-in one. SetUp makes the tree afresh for each test and
 * TearDown deletes it, so no test sees another's files.
 */
#include "app/ContentLocation.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// A prefix with an installed game (bin/supermarket, share/supermarket/content), a source tree's
/// content folder and a folder that holds none.
class ContentLocationTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's tree.
    fs::path root = fs::temp_directory_path() / ("content-location-" + std::to_string(::getpid()));
    fs::path installedExe = root / "prefix/bin/supermarket";
    fs::path installed = root / "prefix/share/supermarket/content";
    fs::path source = root / "source/content";
    fs::path empty = root / "empty";

    void SetUp() override {
        fs::remove_all(root);
        for (const fs::path& folder : {installedExe.parent_path(), installed, source, empty}) fs::create_directories(folder);
        std::ofstream(installedExe) << "";
        std::ofstream(installed / "catalogue.json") << "{}";
        std::ofstream(source / "catalogue.json") << "{}";
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(ContentLocationTest, PicksTheVariableThenTheInstalledFolderThenTheSourceTree) {
    struct Case {
        const char* what;
        std::string override;
        fs::path executable;
        fs::path builtIn;
        fs::path expected; ///< empty: an error
    };
    const Case cases[] = {
        {"installed beside the executable", "", installedExe, source, installed},
        {"the variable wins over the installed copy", source.string(), installedExe, source, source},
        {"a build-folder run falls back to the sources", "", root / "build/app/supermarket", source, source},
        {"no executable path", "", fs::path(), source, source},
        {"a variable naming a folder without content", empty.string(), installedExe, source, fs::path()},
        {"a variable naming no folder at all", (root / "nowhere").string(), installedExe, source, fs::path()},
        {"nothing anywhere", "", root / "build/app/supermarket", empty, fs::path()},
    };
    for (const Case& c : cases) {
        const app::ContentLocationResult found = app::LocateContent(c.override, c.executable, c.builtIn);
        if (c.expected.empty()) {
            EXPECT_FALSE(found.ok()) << c.what << ": found " << found.path;
            EXPECT_NE(found.error.find("content"), std::string::npos) << c.what << ": " << found.error;
        } else {
            EXPECT_TRUE(found.ok()) << c.what << ": " << found.error;
            // Compared in canonical form, since the temporary folder may itself be reached through
            // a symbolic link.
            EXPECT_EQ(found.path, fs::weakly_canonical(c.expected)) << c.what;
        }
    }
}

TEST_F(ContentLocationTest, ARelativeVariableIsMadeAbsolute) {
    const fs::path before = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the assertions:
    // a failing ASSERT_TRUE returns at once, and TearDown would then delete the folder that is
    // still current.
    fs::current_path(root);
    const app::ContentLocationResult found = app::LocateContent("source/content", fs::path(), fs::path());
    fs::current_path(before);
    ASSERT_TRUE(found.ok()) << found.error;
    EXPECT_TRUE(found.path.is_absolute()) << found.path;
    EXPECT_EQ(found.path, fs::weakly_canonical(source));
}

} // namespace

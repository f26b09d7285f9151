/*
 * Tests the static Settings table, filled by Load from settings.json in a content folder and read
 * with Get. A lookup prefers a non-empty environment variable, then the loaded file, then the
 * caller's fallback, and ${CONTENT_DIR} in a value becomes the absolute folder. Settings and
 * environment are shared by the whole process, so the fixture clears them before and after each
 * test.
 */
#include "engine/platform/Settings.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using engine::LogCapture;
using engine::LogLevel;
using engine::Settings;

namespace {

namespace fs = std::filesystem;

class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("settings-test-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // A variable set in the developer's shell would win over the file the test writes.
        for (const char* name : {"SUPERMARKET_SHEET_HOST", "SUPERMARKET_SHEET_DOC_ID"}) ::unsetenv(name);
        Settings::Clear();
    }
    void TearDown() override {
        for (const char* name : {"SUPERMARKET_SHEET_HOST", "SUPERMARKET_SHEET_DOC_ID"}) ::unsetenv(name);
        Settings::Clear();
        fs::remove_all(folder_);
    }
    void WriteSettings(const std::string& text) { std::ofstream(folder_ / "settings.json", std::ios::binary) << text; }
    // Rebuilds the form the token expands to: absolute, normalised and with forward slashes.
    std::string Folder() const { return fs::absolute(folder_).lexically_normal().generic_string(); }

    fs::path folder_;
};

TEST_F(SettingsTest, ShippedFilePointsAtTheLocalSheet) {
    // Uses the real content folder of the source tree, so an edit to the shipped settings.json
    // shows up here.
    const fs::path content = fs::path(SUPERMARKET_SOURCE_DIR) / "content";
    LogCapture log;
    ASSERT_TRUE(Settings::Load(content));
    EXPECT_TRUE(log.lines().empty());
    const std::string folder = fs::absolute(content).lexically_normal().generic_string();
    EXPECT_EQ(Settings::Get("sheet_host"), "file://" + folder + "/sheet");
    EXPECT_EQ(Settings::Get("sheet_doc_id"), "local");
    EXPECT_EQ(Settings::ContentDir(), folder);
}

TEST_F(SettingsTest, ExpandsEveryContentDirTokenToTheAbsoluteFolder) {
    WriteSettings(R"({"a": "${CONTENT_DIR}", "b": "x${CONTENT_DIR}/y${CONTENT_DIR}", "c": "$CONTENT_DIR"})");
    // A relative folder is made absolute, so the URL works whatever the working directory.
    ASSERT_TRUE(fs::path(folder_).is_absolute());
    const fs::path relative = fs::relative(folder_, fs::current_path());
    ASSERT_TRUE(Settings::Load(relative));
    EXPECT_EQ(Settings::Get("a"), Folder());
    EXPECT_EQ(Settings::Get("b"), "x" + Folder() + "/y" + Folder());
    // Without braces it is not the token and stays as written.
    EXPECT_EQ(Settings::Get("c"), "$CONTENT_DIR");
}

TEST_F(SettingsTest, EnvironmentOverridesTheFileAndMayUseTheToken) {
    WriteSettings(R"({"sheet_host": "https://file.example", "sheet_doc_id": "from-file"})");
    ASSERT_TRUE(Settings::Load(folder_));
    ::setenv("SUPERMARKET_SHEET_HOST", "file://${CONTENT_DIR}/other", 1);
    ::setenv("SUPERMARKET_SHEET_DOC_ID", "", 1); // set but empty: the file's value stands
    // The variables were set after Load, so Get has to consult the environment at each call.
    EXPECT_EQ(Settings::Get("sheet_host"), "file://" + Folder() + "/other");
    EXPECT_EQ(Settings::Get("sheet_doc_id"), "from-file");
    ::setenv("SUPERMARKET_SHEET_DOC_ID", "from-env", 1);
    EXPECT_EQ(Settings::Get("sheet_doc_id", "fallback"), "from-env");
}

TEST_F(SettingsTest, EnvironmentNameIsUpperCaseWithUnderscores) {
    EXPECT_EQ(Settings::EnvironmentName("sheet_host"), "SUPERMARKET_SHEET_HOST");
    // Letters are raised to upper case and the dot and hyphen become underscores; the capital U in
    // adUnit adds no underscore.
    EXPECT_EQ(Settings::EnvironmentName("adUnit.rewarded-2"), "SUPERMARKET_ADUNIT_REWARDED_2");
}

TEST_F(SettingsTest, UnknownNameGivesTheFallback) {
    WriteSettings(R"({"sheet_host": "h"})");
    ASSERT_TRUE(Settings::Load(folder_));
    EXPECT_EQ(Settings::Get("sheet_doc_id", "default-id"), "default-id");
    EXPECT_EQ(Settings::Get("sheet_doc_id"), "");
}

TEST_F(SettingsTest, BadFileLogsOneErrorAndLeavesDefaults) {
    // Empty text, an unclosed object and a trailing comma are not valid JSON; the array and the
    // bare string are, but the top level has to be an object.
    for (const std::string text : {"", "{\"sheet_host\": \"h\"", "[\"sheet_host\"]", "\"h\"", "{\"a\": 1,}"}) {
        Settings::Clear();
        WriteSettings(R"({"sheet_host": "good"})");
        // Loads a good file first, so the fallback seen at the end proves that the failed load
        // cleared it.
        ASSERT_TRUE(Settings::Load(folder_));
        WriteSettings(text);
        LogCapture log;
        EXPECT_FALSE(Settings::Load(folder_)) << text;
        ASSERT_EQ(log.lines().size(), 1u) << text;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find("settings.json"), std::string::npos) << log.lines()[0].text;
        // The earlier file's value is gone too: a reload never mixes two files.
        EXPECT_EQ(Settings::Get("sheet_host", "fallback"), "fallback") << text;
    }
}

TEST_F(SettingsTest, MissingFileLogsOneError) {
    LogCapture log;
    EXPECT_FALSE(Settings::Load(folder_ / "absent"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(Settings::Get("sheet_host", "fallback"), "fallback");
}

TEST_F(SettingsTest, NonStringValueIsSkippedAndTheRestKept) {
    WriteSettings(R"({"sheet_host": 5, "sheet_doc_id": "kept"})");
    LogCapture log;
    // False here does not mean nothing was loaded: the bad entry is dropped and sheet_doc_id still
    // takes effect.
    EXPECT_FALSE(Settings::Load(folder_));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.ContainsFragment("\"sheet_host\"", LogLevel::Error));
    EXPECT_EQ(Settings::Get("sheet_host", "fallback"), "fallback");
    EXPECT_EQ(Settings::Get("sheet_doc_id"), "kept");
}

} // namespace

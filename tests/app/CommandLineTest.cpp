#include "app/App.hpp"
#include "app/CommandLine.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/KeyValueStore.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(CommandLine, ParsesTheOptionsAndRefusesWhatItDoesNotKnow) {
    auto ok = app::ParseCommandLine({"--headless", "--data-dir", "/tmp/x", "--seconds", "2.5", "--seed", "7"});
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.dataDir, "/tmp/x");
    EXPECT_DOUBLE_EQ(*ok.options.seconds, 2.5);
    EXPECT_EQ(*ok.options.seed, 7u);
    EXPECT_EQ(ok.options.windowWidth, 1280);
    auto phone = app::ParseCommandLine({"--size", "800x450"});
    ASSERT_TRUE(phone.ok()) << phone.error;
    EXPECT_EQ(phone.options.windowWidth, 800);
    EXPECT_EQ(phone.options.windowHeight, 450);

    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate' (try --help)"},
        {{"--seconds"}, "option --seconds needs a value"},
        {{"--seconds", "soon"}, "--seconds needs a number of seconds, not 'soon'"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds, not '-1'"},
        {{"--seed", "1.5"}, "--seed needs a whole number, not '1.5'"},
        {{"--fresh"}, "--fresh empties a save, so it needs --data-dir"},
        {{"--size", "800"}, "--size needs a window size such as 800x450 (64 to 16384 pixels a side), not '800'"},
        {{"--size", "0x450"}, "--size needs a window size such as 800x450 (64 to 16384 pixels a side), not '0x450'"},
        {{"--size", "800x-4"}, "--size needs a window size such as 800x450 (64 to 16384 pixels a side), not '800x-4'"},
    };
    for (const auto& c : bad) EXPECT_EQ(app::ParseCommandLine(c.args).error, c.error);
}

class AppRun : public ::testing::Test {
protected:
    fs::path dir = fs::path(SUPERMARKET_BINARY_DIR) / "test-data" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ostringstream out, err;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        auto parsed = app::ParseCommandLine(args);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        return app::Run(parsed.options, out, err);
    }
};

TEST_F(AppRun, HeadlessRunSavesAndDumpShowsTheKeysSorted) {
    {
        auto store = engine::KeyValueStore::Open(engine::DataFolder::SaveFile(dir));
        ASSERT_TRUE(store.ok());
        store.store->SetString("b", "tab\there");
        store.store->SetFloat("a", 0.1f);
        store.store->SetInt("c", 3);
        ASSERT_TRUE(store.store->Flush());
    }
    EXPECT_EQ(Run({"--headless", "--data-dir", dir.string(), "--seconds", "1"}), 0) << err.str();
    EXPECT_EQ(Run({"--data-dir", dir.string(), "--dump-save"}), 0);
    // The run also cached the translation sheet; ours come after it, sorted, one per line.
    const std::string dump = out.str();
    const auto a = dump.find("\na\tfloat\t0.1\nb\tstring\ttab\\there\nc\tint\t3\n");
    EXPECT_NE(a, std::string::npos) << dump;
    EXPECT_TRUE(dump.starts_with("LastDataDownloaded\tstring\t")) << dump;

    // --fresh moves the old save aside rather than deleting it.
    EXPECT_EQ(Run({"--headless", "--fresh", "--data-dir", dir.string(), "--seconds", "0"}), 0);
    EXPECT_EQ(Run({"--data-dir", dir.string(), "--dump-save"}), 0);
    EXPECT_EQ(out.str(), "");
    int asides = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("save.db.before-fresh-")) ++asides;
    EXPECT_GE(asides, 1);
}

TEST_F(AppRun, AnUnusableDataFolderIsOneLineAndExitCodeTwo) {
    const fs::path file = dir / "not-a-folder";
    { std::ofstream(file) << "x"; }
    EXPECT_EQ(Run({"--headless", "--data-dir", file.string()}), 2);
    const std::string message = err.str();
    EXPECT_TRUE(message.starts_with("supermarket: ")) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

} // namespace

#include "app/App.hpp"
#include "app/CommandLine.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "game/scenes/StoreContent.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
    auto dated = app::ParseCommandLine({"--date", "2026-12-24T18:30"});
    ASSERT_TRUE(dated.ok()) << dated.error;
    EXPECT_EQ(dated.options.date, (engine::LocalDateTime{2026, 12, 24, 18, 30, 0}));
    EXPECT_FALSE(ok.options.date) << "no --date: the system's clock";
    auto day = app::ParseCommandLine({"--seconds", "86400"});
    EXPECT_TRUE(day.ok()) << "a whole day is still allowed: " << day.error;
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
        {{"--date", "2027-02-29"}, "--date needs a date such as 2026-12-24 or 2026-12-24T18:30, not '2027-02-29'"},
        {{"--seconds", "soon"}, "--seconds needs a number of seconds, not 'soon'"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds, not '-1'"},
        {{"--seconds", "inf"}, "--seconds needs a number of seconds, not 'inf'"},
        {{"--seconds", "nan"}, "--seconds needs a number of seconds, not 'nan'"},
        {{"--seconds", "1e300"}, "--seconds 1e300 is longer than a day (at most 86400 s)"},
        {{"--seconds", "86400.01"}, "--seconds 86400.01 is longer than a day (at most 86400 s)"},
        {{"--seed", "1.5"}, "--seed needs a whole number, not '1.5'"},
        {{"--fresh"}, "--fresh empties a save, so it needs --data-dir"},
        {{"--record"}, "option --record needs a value"},
        {{"--dump-save", "--record", "r.play"}, "--dump-save only reads the save; there is nothing to --record"},
        {{"--playtest", "s.play", "--record", "s.play"}, "--record would overwrite the --playtest script it plays"},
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
        // Leftovers of an earlier run go first. Nothing is cleared afterwards, so a failed test's
        // files stay there to be looked at.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    int Run(std::vector<std::string> args) {
        // Emptied so that after a call both streams hold that run's output alone.
        out.str({});
        err.str({});
        auto parsed = app::ParseCommandLine(args);
        // ASSERT_TRUE would not compile here, as it returns without a value and this function
        // returns int; after a failed parse the run still goes ahead.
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
    // The leading newline means that a must start a line and that another line must come before
    // it: the cached sheet's key, whose capital L sorts ahead of the lower-case keys. The tab
    // inside b's value is printed as a backslash and a t, so it cannot pass for a column break.
    const auto a = dump.find("\na\tfloat\t0.1\nb\tstring\ttab\\there\nc\tint\t3\n");
    EXPECT_NE(a, std::string::npos) << dump;
    EXPECT_TRUE(dump.starts_with("LastDataDownloaded\tstring\t")) << dump;

    // --fresh moves the old save aside rather than deleting it.
    EXPECT_EQ(Run({"--headless", "--fresh", "--data-dir", dir.string(), "--seconds", "0"}), 0);
    // Exit code 0 with no output means that a save exists but holds no keys; an absent one would
    // give 3.
    EXPECT_EQ(Run({"--data-dir", dir.string(), "--dump-save"}), 0);
    EXPECT_EQ(out.str(), "");
    int asides = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("save.db.before-fresh-")) ++asides;
    EXPECT_GE(asides, 1);
}

// Maps each file name to its full contents, one folder level deep, so comparing two maps reveals
// added, removed and altered files alike.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

TEST_F(AppRun, DumpSaveOnlyReads) {
    // No save: one line and its own exit code, and no folder appears.
    const fs::path absent = dir / "absent";
    EXPECT_EQ(Run({"--data-dir", absent.string(), "--dump-save"}), 3);
    EXPECT_EQ(out.str(), "");
    const std::string none = err.str();
    EXPECT_TRUE(none.starts_with("supermarket: there is no save file at ")) << none;
    EXPECT_EQ(std::count(none.begin(), none.end(), '\n'), 1) << none;
    EXPECT_FALSE(fs::exists(absent));

    // Another save's log beside ours: the dump shows our file, leaves both where they are.
    const fs::path save = engine::DataFolder::SaveFile(dir);
    {
        auto mine = engine::KeyValueStore::Open(save);
        ASSERT_TRUE(mine.ok()) << mine.error;
        // There is no explicit flush: the dump below relies on closing the store to write the
        // value.
        mine.store->SetInt("mine", 1);
    }
    {
        const fs::path other = dir / "other" / "save.db";
        fs::create_directories(other.parent_path());
        auto theirs = engine::KeyValueStore::Open(other);
        ASSERT_TRUE(theirs.ok()) << theirs.error;
        theirs.store->SetInt("theirs", 2);
        // The log is copied after this commit and while the store is still open, so that it holds
        // the value and closing has not yet had a chance to clear it away.
        ASSERT_TRUE(theirs.store->Commit());
        fs::copy_file(other.string() + "-wal", save.string() + "-wal");
    }
    fs::remove_all(dir / "other");
    const auto before = FolderContents(dir);
    EXPECT_EQ(Run({"--data-dir", dir.string(), "--dump-save"}), 0) << err.str();
    EXPECT_EQ(out.str(), "mine\tint\t1\n");
    // EXPECT_TRUE on the comparison keeps a failure from printing the files' raw bytes.
    EXPECT_TRUE(FolderContents(dir) == before);

    // A damaged file is reported and stays, with nothing new beside it.
    fs::remove(save.string() + "-wal");
    { std::ofstream(save, std::ios::binary | std::ios::trunc) << "not a database"; }
    const auto damaged = FolderContents(dir);
    EXPECT_EQ(Run({"--data-dir", dir.string(), "--dump-save"}), 2);
    const std::string message = err.str();
    EXPECT_NE(message.find("damaged"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_TRUE(FolderContents(dir) == damaged);
}

TEST_F(AppRun, AnUnusableDataFolderIsOneLineAndExitCodeTwo) {
    const fs::path file = dir / "not-a-folder";
    { std::ofstream(file) << "x"; }
    EXPECT_EQ(Run({"--headless", "--data-dir", file.string()}), 2);
    const std::string message = err.str();
    EXPECT_TRUE(message.starts_with("supermarket: ")) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

TEST_F(AppRun, APlaytestThatIsAFolderOrEmptyIsOneLineAndExitCodeTwo) {
    const fs::path empty = dir / "empty.play";
    std::ofstream(empty).flush();
    for (const fs::path& script : {dir, empty}) {
        EXPECT_EQ(Run({"--headless", "--data-dir", (dir / "data").string(), "--playtest", script.string()}), 2)
            << script;
        const std::string message = err.str();
        // The start of the message is the same for the folder and the empty file; the reason after
        // it is not pinned.
        EXPECT_TRUE(message.starts_with("playtest: " + script.string() + " is ")) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

TEST_F(AppRun, AnAbsurdSavedShelfCountStartsTheStoreWithWhatItHasRoomFor) {
    {
        auto store = engine::KeyValueStore::Open(engine::DataFolder::SaveFile(dir));
        ASSERT_TRUE(store.ok());
        store.store->SetInt("shelfCount", 2147483647);
        ASSERT_TRUE(store.store->Flush());
    }
    // Taken from the layout, so the test follows when the layout changes. With no room the range
    // would be [0, 0] and clamping to a useful count would go untested, hence the assertion.
    const int room = game::AddedShelfUnitRoom(game::LoadStoreLayout());
    ASSERT_GT(room, 0);
    const fs::path script = dir / "store.play";
    std::ofstream(script) << "load 3\nwait 0.5\n"
                          << "expect log \"Saved value \\\"shelfCount\\\" = 2147483647 is outside [0, " << room
                          << "]; using " << room << " instead.\"\n";
    // The log line is checked by the script inside the run; out here only the exit code tells the
    // outcome.
    EXPECT_EQ(Run({"--headless", "--data-dir", dir.string(), "--playtest", script.string()}), 0) << err.str();

    EXPECT_EQ(Run({"--data-dir", dir.string(), "--dump-save"}), 0);
    // The newline put in front lets the key match on the dump's first line too, while still ruling
    // out a longer key that ends in shelfCount.
    EXPECT_NE(("\n" + out.str()).find("\nshelfCount\tint\t2147483647\n"), std::string::npos)
        << "the saved count is not rewritten: " << out.str();
}

TEST(CommandLine, MonkeyPlaysGameSecondsByItself) {
    const auto ok = app::ParseCommandLine({"--headless", "--monkey", "600", "--seed", "3", "--record", "m.play"});
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.options.monkey, 600.0);
    EXPECT_EQ(app::ParseCommandLine({"--monkey", "86400"}).options.monkey, 86400.0);

    const std::string seconds = "--monkey needs a number of seconds above 0 and at most a day (86400), not ";
    const std::string alone = "--monkey plays by itself; it cannot go with --playtest, --dump-save or --screenshot";
    const struct {
        std::vector<std::string> args;
        std::string error;
    } refused[] = {
        {{"--monkey", "0"}, seconds + "'0'"},
        {{"--monkey", "-5"}, seconds + "'-5'"},
        {{"--monkey", "86400.5"}, seconds + "'86400.5'"},
        {{"--monkey", "nan"}, seconds + "'nan'"},
        {{"--monkey", "long"}, seconds + "'long'"},
        {{"--monkey"}, "option --monkey needs a value"},
        {{"--monkey", "60", "--playtest", "s.play"}, alone},
        {{"--dump-save", "--monkey", "60"}, alone},
        {{"--monkey", "60", "--screenshot", "s.png"}, alone},
    };
    for (const auto& c : refused) EXPECT_EQ(app::ParseCommandLine(c.args).error, c.error) << c.args.front();
}

} // namespace

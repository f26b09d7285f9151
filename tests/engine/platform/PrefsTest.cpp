#include "engine/platform/Prefs.hpp"

#include "engine/core/Engine.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

using engine::KeyValueStore;
using engine::Prefs;
using engine::ScopedPrefs;

TEST(Prefs, ScopedPrefsIsolatesAndRestores) {
    Prefs::SetInt("outer", 1);
    {
        ScopedPrefs scoped;
        EXPECT_FALSE(Prefs::HasKey("outer"));
        Prefs::SetFloat("Cash", 130.0f);
        EXPECT_EQ(scoped.store().GetFloat("Cash"), 130.0f);
        {
            ScopedPrefs inner;
            EXPECT_EQ(Prefs::GetFloat("Cash", 100.0f), 100.0f);
        }
        EXPECT_EQ(Prefs::GetFloat("Cash", 100.0f), 130.0f);
    }
    EXPECT_EQ(Prefs::GetInt("outer"), 1);
    EXPECT_FALSE(Prefs::HasKey("Cash"));
}

namespace {

/// A fresh folder under the temporary directory, removed afterwards.
fs::path MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "prefs-XXXXXX").string();
    return mkdtemp(pattern.data());
}

class PrefsOnFile : public ::testing::Test {
protected:
    ~PrefsOnFile() override {
        Prefs::Use(nullptr);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder = MakeTempFolder();
    fs::path file = folder / "save.db";
};

/// What a run that ended just now left on disk in the save file alone, without its log.
std::unique_ptr<KeyValueStore> FileWithoutItsLog(const fs::path& file) {
    const fs::path copy = file.parent_path() / "copy" / "save.db";
    fs::create_directories(copy.parent_path());
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    fs::remove(copy.string() + "-wal");
    return std::move(KeyValueStore::OpenReadOnly(copy).store);
}

} // namespace

TEST_F(PrefsOnFile, SaveInTheMiddleOfAFrameWaitsForTheFramesCommit) {
    auto opened = KeyValueStore::Open(file);
    ASSERT_TRUE(opened.ok()) << opened.error;
    KeyValueStore& store = *opened.store;
    Prefs::Use(&store);
    // One action: a count, a flush, the new unit's place, a flush (as setting a unit down does).
    Prefs::SetInt("shelfCount", 1);
    Prefs::Save();
    EXPECT_EQ(store.PendingCount(), 1u) << "nothing of the action is written yet";
    Prefs::SetFloat("Shelf7_position_x", 2.5f);
    Prefs::Save();
    EXPECT_EQ(store.PendingCount(), 2u);
    Prefs::Commit(); // the end of the frame: one transaction, then to disk
    EXPECT_EQ(store.PendingCount(), 0u);
    auto onDisk = FileWithoutItsLog(file);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->GetInt("shelfCount"), 1) << "the flush folded the frame into the file";
    EXPECT_EQ(onDisk->GetFloat("Shelf7_position_x"), 2.5f);

    // A frame without a Save is committed to the log only; a stop's flush writes it at once.
    Prefs::SetInt("PlayerXP", 13);
    Prefs::Commit();
    EXPECT_FALSE(FileWithoutItsLog(file)->HasKey("PlayerXP"));
    Prefs::SetInt("PlayerLevel", 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(FileWithoutItsLog(file)->GetInt("PlayerLevel"), 1);
    Prefs::Use(nullptr);
    opened.store.reset();

    auto reopened = KeyValueStore::Open(file);
    ASSERT_TRUE(reopened.ok()) << reopened.error;
    EXPECT_EQ(reopened.store->GetInt("PlayerXP"), 13);
}

TEST_F(PrefsOnFile, AKillAtAnyMomentLeavesWholeFrames) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "no process to kill under Node.js (the browser tests kill the browser instead)";
#endif
    // A game process whose every frame is one action of several writes with flushes between
    // them, killed at a random moment again and again: each reopen must find a sound save
    // whose keys all come from the same frame.
    std::mt19937 random(20);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int lastFrame = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            auto opened = KeyValueStore::Open(file);
            if (!opened.ok()) _exit(1);
            Prefs::Use(opened.store.get());
            const char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(2);
            // The game's frame loop: writes in its middle, the commit at its end.
            engine::Engine engine;
            int frame = Prefs::GetInt("a");
            engine.AddSystem(engine::FramePhase::Update, [&] {
                ++frame;
                Prefs::SetInt("a", frame);
                Prefs::Save();
                Prefs::SetString("b", std::string(100 + frame % 3000, 'b') + std::to_string(frame));
                Prefs::Save();
            });
            engine.AddSystem(engine::FramePhase::LateUpdate, [&] { Prefs::SetInt("c", frame); });
            engine.AddSystem(engine::FramePhase::EndOfFrame, [] { Prefs::Commit(); });
            for (;;) engine.Frame();
        }
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1) << "the child could not open the save";
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        auto opened = KeyValueStore::Open(file);
        ASSERT_TRUE(opened.ok()) << opened.error;
        const KeyValueStore& store = *opened.store;
        const int frame = store.GetInt("a");
        EXPECT_GE(frame, lastFrame);
        EXPECT_EQ(store.GetInt("c"), frame) << "a kill split a frame";
        if (frame > 0) {
            EXPECT_EQ(store.GetString("b"), std::string(100 + frame % 3000, 'b') + std::to_string(frame));
        }
        lastFrame = frame;
    }
    EXPECT_GT(lastFrame, 0) << "the children never got to commit a frame";
}

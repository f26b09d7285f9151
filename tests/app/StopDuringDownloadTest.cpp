// A polite kill while the translation sheet's server holds the download open: the real game,
// headless, against a loopback server that never answers.

#include "engine/platform/DataFolder.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "tests/support/LoopbackServer.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path Game = fs::path(SUPERMARKET_BINARY_DIR) / "app" / "supermarket";

/// Starts the game with `args`, `extraEnv` added to this process's environment and its output
/// in `output`; the process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::string& extraEnv, const fs::path& output) {
    std::vector<char*> argv{const_cast<char*>(Game.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(extraEnv.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, Game.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// The exit status once `pid` has ended, or nothing when it still runs after `guard` (it is
/// then killed).
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds guard) {
    const auto end = std::chrono::steady_clock::now() + guard;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
    return status;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StopDuringDownload, APoliteKillDoesNotWaitForAStalledSheetAndSavesFirst) {
    const fs::path dir = fs::path(SUPERMARKET_BINARY_DIR) / "test-data" / "StopDuringDownload";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "long.play";
    std::ofstream(script) << "set Probe int 7\nwait 86400\n";

    testsupport::LoopbackServer stalled([](const testsupport::LoopbackServer::Connection& c) {
        c.WaitForClientClose(120'000);
    });
    const fs::path output = dir / "out.txt";
    const pid_t game = Spawn({"--headless", "--data-dir", (dir / "data").string(), "--playtest", script.string()},
                             "SUPERMARKET_SHEET_HOST=" + stalled.Host(), output);
    ASSERT_GT(game, 0);
    // The game asks for the sheet at start and then waits on its headless frames for the answer.
    for (int i = 0; i < 6000 && stalled.requests() == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(stalled.requests(), 1) << ReadAll(output);

    ::kill(game, SIGTERM);
    // The game would wait 10 s for the download on this frame and again on its closing frame;
    // a stop waits for neither. The guard only keeps a hung game from hanging the test.
    const std::optional<int> status = WaitForExit(game, 8s);
    ASSERT_TRUE(status.has_value()) << "still running 8 s after the stop:\n" << ReadAll(output);
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal instead of stopping:\n" << ReadAll(output);
    EXPECT_EQ(WEXITSTATUS(*status), 1) << ReadAll(output);
    EXPECT_NE(ReadAll(output).find("the game quit"), std::string::npos) << ReadAll(output);

    const auto saved = engine::KeyValueStore::OpenReadOnly(engine::DataFolder::SaveFile(dir / "data"));
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_EQ(saved.store->GetInt("Probe", -1), 7) << "the value set before the stop was saved";
}

} // namespace

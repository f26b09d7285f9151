// How long a polite kill takes to end the game while the translation sheet's server holds the
// download open without answering: BM_StopDuringStalledDownload starts the real game headless
// on a playtest that waits a day, against a loopback server that accepts and never answers,
// sends SIGTERM once the server holds the request, and times the signal to the process's exit
// (save flushed). Target: under 2 s, whatever the network does.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// Accepts connections on 127.0.0.1 and holds them open without a byte of answer.
class StalledServer {
public:
    StalledServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listen_, 16) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            while (!stopping_) {
                pollfd fd{listen_, POLLIN, 0};
                if (::poll(&fd, 1, 20) <= 0) continue;
                const int connection = ::accept(listen_, nullptr, nullptr);
                if (connection >= 0) {
                    held_.push_back(connection);
                    ++accepted_;
                }
            }
        });
    }
    ~StalledServer() {
        stopping_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        for (int fd : held_) ::close(fd);
        if (listen_ >= 0) ::close(listen_);
    }
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int accepted() const { return accepted_; }
    bool ok() const { return port_ != 0; }

private:
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> held_; // the acceptor's own until it is joined
    std::thread acceptor_;
};

void BM_StopDuringStalledDownload(benchmark::State& state) {
    StalledServer server;
    if (!server.ok()) {
        state.SkipWithError("no loopback port");
        return;
    }
    const fs::path work = fs::temp_directory_path() / ("bench-stop-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string script = (work / "long.play").string();
    std::ofstream(script) << "set Probe int 7\nwait 86400\n";
    const std::string data = (work / "data").string();
    const std::string host = "SUPERMARKET_SHEET_HOST=" + server.Host();
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(host.c_str()));
    envp.push_back(nullptr);
    std::vector<std::string> args{SUPERMARKET_GAME, "--headless", "--data-dir", data, "--fresh", "--playtest", script};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    for (auto _ : state) {
        const int before = server.accepted();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            state.SkipWithError("could not start the game");
            break;
        }
        for (int i = 0; i < 6000 && server.accepted() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The request is sent just after the connection is taken; let the game settle into its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = std::chrono::steady_clock::now();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status)) {
            state.SkipWithError("the game died of the signal instead of stopping");
            break;
        }
    }
    fs::remove_all(work);
}
BENCHMARK(BM_StopDuringStalledDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

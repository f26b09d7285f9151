#include "app/App.hpp"
#include "app/CommandLine.hpp"
#include "engine/platform/FrameAllocator.hpp"

#include <csignal>
#include <iostream>

#include <signal.h>

namespace {

// The first Ctrl-C or polite kill asks the game to save and stop (a long load is cut short);
// the handler then goes back to the default, so a second one ends the process at once.
void OnStopSignal(int) { app::RequestStop(); }

void InstallStopHandler(int signal) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    const app::ParseResult parsed = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok()) {
        std::cerr << "supermarket: " << parsed.error << "\n";
        return 2;
    }
    engine::KeepFreedMemoryForFrames();
    InstallStopHandler(SIGINT);
    InstallStopHandler(SIGTERM);
    return app::Run(parsed.options, std::cout, std::cerr);
}

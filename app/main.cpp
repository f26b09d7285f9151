#include "app/App.hpp"
#include "app/CommandLine.hpp"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    const app::ParseResult parsed = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok()) {
        std::cerr << "supermarket: " << parsed.error << "\n";
        return 2;
    }
    // Ctrl-C and a polite kill save and stop at the end of the frame.
    std::signal(SIGINT, [](int) { app::RequestStop(); });
    std::signal(SIGTERM, [](int) { app::RequestStop(); });
    return app::Run(parsed.options, std::cout, std::cerr);
}

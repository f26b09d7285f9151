// Frame cost of the store in a desktop window, measured in one run (see bench/README.md):
// start-up to the first drawn store frame (a child process, so launch is included), then the
// store by day and by evening (its lamps on): median and 99th-percentile frame time with its
// customers moving, against a frame that only clears the screen, where the time goes, draw
// calls, triangles, the render scale chosen and whether it paid, and resident memory.
//
// Not a Google Benchmark program: the figures are percentiles over consecutive frames of one
// window, which its repetition model does not give.

#include "bench/RenderBench.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/Settings.hpp"
#include "engine/render/RenderScale.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Renderer.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/customers/Customer.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/scenes/Scenes.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using bench::BenchWindow;
using bench::GameSetup;
using bench::LoadStore;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
    int width = 1280;
    int height = 720;
    int frames = 600;        ///< measured frames of each kind
    int warmupFrames = 120;  ///< store frames run before measuring (customers set off, caches fill)
    int startupRuns = 3;     ///< child launches; the median is reported
    double crowdWaitSec = 180; ///< most game time to wait for all eight customers to be out
    bool startupChild = false;
    float renderScale = 0.0f; ///< given with --render-scale; 0: the default (automatic)
    bool day = true;          ///< measure the day's frame (lamps off)
    bool evening = true;      ///< measure the evening's frame (the store's lamps on)
};

/// The day cycle's hours the two kinds of frame are measured at: mid-morning with the lamps
/// off, and the evening with the six lamps' point lights on.
constexpr float kDayHour = 2.0f;
constexpr float kEveningHour = 20.0f;

/// The child of the start-up measurement: starts like the game does, straight into the store,
/// and prints one line once the first store frame has been drawn and shown.
int RunStartupChild(const Options& options) {
    const auto start = Clock::now();
    std::string error;
    GameSetup setup;
    if (!setup.Prepare(error)) {
        std::cerr << "render bench: " << error << "\n";
        return 2;
    }
    setup.StockAndOpenShop();
    const double setupMs = MsSince(start);
    BenchWindow window;
    if (!window.Open(options.width, options.height, error)) {
        std::cerr << "render bench: " << error << "\n";
        return 2;
    }
    const double windowMs = MsSince(start);
    engine::Engine engine;
    engine::Renderer renderer;
    if (!renderer.Initialize(error)) {
        std::cerr << "render bench: " << error << "\n";
        return 2;
    }
    const double rendererMs = MsSince(start);
    engine.AddSystem(engine::FramePhase::EarlyUpdate, [&] { window.Pump(); });
    engine.AddSystem(engine::FramePhase::EndOfFrame, [] { engine::Prefs::Commit(); });
    engine.AddSystem(engine::FramePhase::Render, [&] {
        renderer.Render(window.width, window.height);
        SDL_GL_SwapWindow(window.window);
        glFinish();
    });
    if (!LoadStore(engine)) {
        std::cerr << "render bench: the store scene did not load\n";
        return 2;
    }
    const double firstFrameMs = MsSince(start);
    std::printf("first-frame setup=%.1f window=%.1f renderer=%.1f store=%.1f\n", setupMs, windowMs - setupMs,
                rendererMs - windowMs, firstFrameMs - rendererMs);
    std::fflush(stdout);
    return 0;
}

struct StartupFigures {
    double totalMs = 0; ///< launch to the child's line
    std::string phases; ///< the child's own split, from its main()
};

/// Launches this program as a start-up child and times launch to its first-frame line.
bool MeasureStartup(const Options& options, StartupFigures& out, std::string& error) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        error = "cannot find this program's own path";
        return false;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string width = std::to_string(options.width), height = std::to_string(options.height);
    std::vector<char*> argv = {self, const_cast<char*>("--startup-child"), const_cast<char*>("--size"),
                               width.data(), height.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        error = std::string("cannot start the start-up child: ") + std::strerror(spawned);
        return false;
    }
    std::string line;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
    out.totalMs = MsSince(start);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (line.rfind("first-frame", 0) != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the start-up child failed (status " + std::to_string(status) + ")";
        return false;
    }
    out.phases = line.substr(std::strlen("first-frame "));
    return true;
}

struct Series {
    std::vector<double> ms;
    double Percentile(double p) const {
        if (ms.empty()) return 0.0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t index = std::min(sorted.size() - 1, static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size())));
        return sorted[index];
    }
};

/// One kind of store frame, measured over consecutive frames.
struct Frames {
    const char* name = "";
    float hour = 0.0f;
    Series wall, update, submit, swap, finish, drawCalls, triangles;
    std::vector<float> scales;
    int cameras = 0, customers = 0, moved = 0, pointLights = 0;
    double cpuPerFrame = 0.0, faultsPerFrame = 0.0;
    /// The render scale most of its frames were drawn at.
    float Scale() const {
        if (scales.empty()) return 1.0f;
        std::vector<float> sorted = scales;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double CpuMs(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

/// CPUs this process may run on (fewer under taskset).
int AvailableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return CPU_COUNT(&set);
}

/// Resident set and its peak in MB, from /proc/self/status.
std::pair<double, double> ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double rss = 0, peak = 0;
    while (std::getline(status, line)) {
        std::istringstream in(line);
        std::string key;
        double kb = 0;
        in >> key >> kb;
        if (key == "VmRSS:") rss = kb / 1024.0;
        if (key == "VmHWM:") peak = kb / 1024.0;
    }
    return {rss, peak};
}

int Usage() {
    std::cerr << "usage: bench_render [--frames N] [--warmup N] [--size W H] [--startup-runs N] [--render-scale S]\n"
                 "                    [--day | --evening]   (default: both, one after the other)\n"
                 "Run under an X server, e.g. xvfb-run -s '-screen 0 1280x720x24' bench_render\n";
    return 2;
}

bool ParseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v <= 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&](int& out) { return i + 1 < argc && ParseInt(argv[++i], out); };
        if (arg == "--startup-child") options.startupChild = true;
        else if (arg == "--frames") { if (!next(options.frames)) return Usage(); }
        else if (arg == "--warmup") { if (!next(options.warmupFrames)) return Usage(); }
        else if (arg == "--startup-runs") { if (!next(options.startupRuns)) return Usage(); }
        else if (arg == "--size") { if (!next(options.width) || !next(options.height)) return Usage(); }
        else if (arg == "--day") options.evening = false;
        else if (arg == "--evening") options.day = false;
        else if (arg == "--render-scale") {
            char* end = nullptr;
            if (i + 1 >= argc || !((options.renderScale = std::strtof(argv[++i], &end)) >= engine::RenderScale::Min) ||
                options.renderScale > engine::RenderScale::Max || *end)
                return Usage();
        }
        else return Usage();
    }
    if (!options.day && !options.evening) options.day = options.evening = true; // both named
    // The game's own log lines would drown the figures; they are counted instead.
    engine::Log::SetConsoleEnabled(false);
    int errorLines = 0;
    std::vector<std::string> firstErrors; // the first few distinct ones, to say what went wrong
    std::vector<std::string> scaleLines; // the automatic render scale's decisions, as it logs them
    engine::Log::AddSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) {
            ++errorLines;
            if (firstErrors.size() < 3 && std::find(firstErrors.begin(), firstErrors.end(), line) == firstErrors.end())
                firstErrors.emplace_back(line);
        }
        if (level == engine::LogLevel::Info && line.find("3D view") != std::string_view::npos)
            scaleLines.emplace_back(line);
    });
    if (options.startupChild) return RunStartupChild(options);
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        std::cerr << "render bench: no display (run it under xvfb-run, see bench/README.md)\n";
        return 2;
    }

    // Start-up first, while this process has no window of its own.
    std::vector<StartupFigures> launches;
    std::string error;
    for (int i = 0; i < options.startupRuns; ++i) {
        StartupFigures figures;
        if (!MeasureStartup(options, figures, error)) {
            std::cerr << "render bench: " << error << "\n";
            return 2;
        }
        launches.push_back(figures);
    }
    std::sort(launches.begin(), launches.end(), [](const auto& a, const auto& b) { return a.totalMs < b.totalMs; });
    const StartupFigures& startup = launches[launches.size() / 2];

    GameSetup setup;
    if (!setup.Prepare(error)) {
        std::cerr << "render bench: " << error << "\n";
        return 2;
    }
    setup.StockAndOpenShop();
    BenchWindow window;
    if (!window.Open(options.width, options.height, error)) {
        std::cerr << "render bench: " << error << "\n";
        return 2;
    }
    engine::Engine engine;
    engine::Renderer renderer;
    if (!renderer.Initialize(error)) {
        std::cerr << "render bench: " << error << "\n";
        return 2;
    }
    if (options.renderScale > 0.0f) engine::RenderScale::Get().Choose(options.renderScale);

    // A frame that only clears the screen and shows it.
    Series clearOnly;
    for (int i = 0; i < options.warmupFrames + options.frames; ++i) {
        const auto t = Clock::now();
        window.Pump();
        glViewport(0, 0, window.width, window.height);
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        SDL_GL_SwapWindow(window.window);
        glFinish();
        if (i >= options.warmupFrames) clearOnly.ms.push_back(MsSince(t));
    }

    bool measuring = false, drawing = true;
    // Where a measured store frame's wall time goes: the game's update before drawing, the
    // renderer's submission, the swap, and waiting for the rasteriser to finish.
    Frames* current = nullptr;
    Clock::time_point frameStart;
    engine.AddSystem(engine::FramePhase::EarlyUpdate, [&] { window.Pump(); });
    engine.AddSystem(engine::FramePhase::EndOfFrame, [] { engine::Prefs::Commit(); });
    engine.AddSystem(engine::FramePhase::Render, [&] {
        if (!drawing) return;
        const auto t0 = Clock::now();
        renderer.Render(window.width, window.height);
        const auto t1 = Clock::now();
        SDL_GL_SwapWindow(window.window);
        const auto t2 = Clock::now();
        glFinish(); // the frame counts until the picture is really done
        if (!measuring || !current) return;
        const auto ms = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        current->update.ms.push_back(ms(frameStart, t0));
        current->submit.ms.push_back(ms(t0, t1));
        current->swap.ms.push_back(ms(t1, t2));
        current->finish.ms.push_back(ms(t2, Clock::now()));
        current->drawCalls.ms.push_back(renderer.stats().drawCalls);
        current->triangles.ms.push_back(renderer.stats().triangles);
        current->cameras = renderer.stats().cameras;
        current->scales.push_back(renderer.stats().renderScale);
    });
    if (!LoadStore(engine)) {
        std::cerr << "render bench: the store scene did not load\n";
        return 2;
    }
    // The counter serves by itself, so the queue keeps moving and served customers walk out.
    engine.ForEachRoot([](engine::GameObject* root) {
        for (game::CheckoutHandler* checkout : root->GetComponentsInChildren<game::CheckoutHandler>(true))
            checkout->autoServe = true;
    });
    game::LightingManager* day = game::LightingManager::Instance();
    if (!day) {
        std::cerr << "render bench: the store has no day cycle\n";
        return 2;
    }
    // The hour holds wherever it is set: each kind of frame is measured under one light.
    day->daytimeFactor = 0.0f;
    // Undrawn until every customer is out (walking in, shopping or queuing).
    drawing = false;
    engine.RunUntil([] { return bench::CustomersOut() >= 8; }, options.crowdWaitSec);
    drawing = true;
    const int customersOut = bench::CustomersOut();

    // Warm-up frames drawn at the hour (lights switched, the automatic scale decides), then the
    // measured ones.
    auto measure = [&](Frames& f, float hour) {
        day->TimeOfDay = hour;
        for (int i = 0; i < options.warmupFrames; ++i) engine.Frame();
        std::vector<std::pair<engine::Ref<game::Customer>, engine::Vector3>> customers;
        engine.ForEachRoot([&](engine::GameObject* root) {
            for (game::Customer* c : root->GetComponentsInChildren<game::Customer>())
                customers.emplace_back(engine::Ref<game::Customer>(c), c->transform()->position());
        });
        f.customers = static_cast<int>(customers.size());
        f.pointLights = 0;
        for (engine::Light* light : engine::Light::all())
            if (light->type == engine::Light::Type::Point) ++f.pointLights;
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        current = &f;
        measuring = true;
        for (int i = 0; i < options.frames; ++i) {
            const auto t = Clock::now();
            frameStart = t;
            engine.Frame();
            f.wall.ms.push_back(MsSince(t));
        }
        measuring = false;
        current = nullptr;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        f.faultsPerFrame = static_cast<double>(after.ru_minflt - before.ru_minflt) / static_cast<double>(options.frames);
        f.cpuPerFrame = (CpuMs(after) - CpuMs(before)) / static_cast<double>(options.frames);
        for (const auto& [ref, from] : customers)
            if (game::Customer* c = ref.get(); c && glm::distance(c->transform()->position(), from) > 0.5f) ++f.moved;
    };

    std::vector<Frames> kinds;
    if (options.day) kinds.push_back({"day", kDayHour});
    if (options.evening) kinds.push_back({"evening", kEveningHour});
    for (Frames& f : kinds) measure(f, f.hour);
    const bool automatic = engine::RenderScale::Get().automatic();
    // A kind the automatic scale drew below full size is measured again at full size, so the
    // run shows whether the step paid.
    std::vector<Frames> fullSize;
    if (automatic)
        for (const Frames& f : kinds)
            if (f.Scale() < 1.0f) {
                engine::RenderScale::Get().Choose(1.0f);
                fullSize.push_back({f.name, f.hour});
                measure(fullSize.back(), f.hour);
            }
    const auto [rss, peak] = ResidentMb();

    const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const int cpus = AvailableCpus();
    std::printf("render bench: %dx%d, %s, %d CPUs available, %d frames each\n", window.width, window.height,
                glRenderer ? glRenderer : "?", cpus, options.frames);
    std::printf("start-up, launch to first store frame: %.0f ms (median of %d launches; child's own split: %s ms)\n",
                startup.totalMs, options.startupRuns, startup.phases.c_str());
    const double clearMedian = std::max(clearOnly.Percentile(50), 1e-6), clearP99 = std::max(clearOnly.Percentile(99), 1e-6);
    std::printf("clear-only frame:  median %.2f ms, p99 %.2f ms\n", clearMedian, clearP99);
    for (const Frames& f : kinds) {
        std::printf("%s (hour %.0f, %d point lights), %d customers (%d out, %d moved over 0.5 m while measured):\n",
                    f.name, static_cast<double>(f.hour), f.pointLights, f.customers, customersOut, f.moved);
        std::printf("  store frame:       median %.2f ms, p99 %.2f ms; %.1fx, %.1fx clear-only\n", f.wall.Percentile(50),
                    f.wall.Percentile(99), f.wall.Percentile(50) / clearMedian, f.wall.Percentile(99) / clearP99);
        std::printf("  split:             medians update %.2f, submit %.2f, swap %.2f, finish %.2f ms\n",
                    f.update.Percentile(50), f.submit.Percentile(50), f.swap.Percentile(50), f.finish.Percentile(50));
        // CPU time of all threads (the software rasteriser's too): less sensitive to other load.
        std::printf("  CPU time:          %.2f ms a frame, all threads; page faults %.1f a frame\n", f.cpuPerFrame,
                    f.faultsPerFrame);
        std::printf("  draw calls:        median %.0f, max %.0f; triangles median %.0f, max %.0f; cameras %d\n",
                    f.drawCalls.Percentile(50), f.drawCalls.Percentile(100), f.triangles.Percentile(50),
                    f.triangles.Percentile(100), f.cameras);
        std::printf("  render scale:      %.2f", static_cast<double>(f.Scale()));
        if (!automatic && options.renderScale > 0.0f) std::printf(" (given)\n");
        else if (f.Scale() >= 1.0f) std::printf(" (automatic: kept at full size)\n");
        else {
            const Frames* full = nullptr;
            for (const Frames& g : fullSize)
                if (std::string(g.name) == f.name) full = &g;
            const double at = f.wall.Percentile(50), atFull = full ? full->wall.Percentile(50) : 0.0;
            std::printf(" (automatic): median %.2f ms against %.2f ms at 1.00 in this run: %s\n", at, atFull,
                        at < atFull ? "it helped" : "it did NOT help");
        }
    }
    // The rendering targets, for the kind of run this is (two cores or more).
    std::printf("against the targets (%s):\n", cpus <= 2 ? "two cores" : "all cores");
    auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    for (const Frames& f : kinds) {
        const bool evening = std::string(f.name) == "evening";
        const double median = f.wall.Percentile(50), p99 = f.wall.Percentile(99);
        if (cpus <= 2) {
            if (evening)
                std::printf("  evening median %.2f ms < 16.7: %s; p99 %.2f ms < 25: %s\n", median, verdict(median < 16.7),
                            p99, verdict(p99 < 25.0));
        } else {
            const double ratio = median / clearMedian, most = evening ? 3.5 : 3.0;
            std::printf("  %s median %.1fx clear-only <= %.1fx: %s; p99 %.2f ms < 8: %s\n", f.name, ratio, most,
                        verdict(ratio <= most), p99, verdict(p99 < 8.0));
        }
        std::printf("  %s triangles median %.0f (most %.0f) <= 10000: %s\n", f.name, f.triangles.Percentile(50),
                    f.triangles.Percentile(100), verdict(f.triangles.Percentile(50) <= 10000.0));
        for (const Frames& g : fullSize)
            if (std::string(g.name) == f.name)
                std::printf("  %s at the automatic scale %.2f no slower than at 1.00: %s\n", f.name,
                            static_cast<double>(f.Scale()), verdict(f.wall.Percentile(50) <= g.wall.Percentile(50)));
    }
    std::printf("render scale decisions: %s\n", scaleLines.empty() ? "none" : "");
    for (const std::string& line : scaleLines) std::printf("  %s\n", line.c_str());
    std::printf("resident memory:   %.0f MB now, %.0f MB peak\n", rss, peak);
    std::printf("game log: %d error lines during the run\n", errorLines);
    for (const std::string& line : firstErrors) std::printf("  %s\n", line.c_str());
    return 0;
}

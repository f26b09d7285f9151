// The game in a page. The page's address stands for the command line and the environment; the
// session and its window live on the heap, and the browser's frame callback runs a frame each
// time it is called, long after main has returned. Being hidden (another tab, the phone's home
// screen) pauses the game and keeps what it saved; being closed finishes it as a quit would.
// With ?playtest=NAME each callback plays the script on for a slice of time instead, and the
// result goes to the console and the page's title.

#include "app/PageQuery.hpp"
#include "app/Playtest.hpp"
#include "app/Session.hpp"
#include "app/Window.hpp"
#include "app/web/Probe.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/FrameAllocator.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/platform/Settings.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

/// How long a callback plays a playtest on before it draws and hands the page back: drawing
/// (on the CPU in a headless browser) would otherwise take most of a run's time.
constexpr double kPlaytestSliceMs = 250.0;
/// As long as a headless run waits for a transfer to finish before its next frame.
constexpr double kTransferWaitMs = 10000.0;

/// The running game: what the frame callback and the page's events reach.
struct Page {
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::Window> window;
    std::unique_ptr<app::PlaytestRun> playtest;
    std::string playtestName;
    std::ostringstream playtestReport;
    double transferWaitSince = -1.0; ///< when the run began waiting for a transfer; < 0: not waiting
    bool ended = false;
    bool firstFrameTold = false;
};

Page* g_page = nullptr;

EM_JS(char*, PageQueryText, (), { return allocateUTF8(location.search || ""); });

/// The page's status line and its title: the loading text while it starts, a refusal's reason.
EM_JS(void, ShowPageStatus, (const char* text, int failed), {
    if (Module['showStatus']) Module['showStatus'](UTF8ToString(text), !!failed);
});

EM_JS(void, SetPageTitle, (const char* text), { document.title = UTF8ToString(text); });

EM_JS(void, TellFirstFrame, (), {
    if (Module['firstFrame']) Module['firstFrame']();
});

/// The last frames' work in milliseconds, for bench/web (Module.frameTimes).
EM_JS(void, RecordFrameTime, (double ms), {
    var times = Module['frameTimes'] || (Module['frameTimes'] = []);
    if (times.length >= 1200) times.shift();
    times.push(ms);
});

EM_JS(void, ListenForPageHide, (), {
    window.addEventListener('pagehide', function(e) { Module['_supermarket_page_hidden'](e.persisted ? 1 : 0); });
});

void End(Page& page, int exitCode) {
    if (page.ended) return;
    page.ended = true;
    const int code = page.session->Finish(exitCode);
    ShowPageStatus(code == 0 ? "The game has ended; reload the page to play again." : "The game has ended with an error.",
                   code != 0);
}

/// A run on the stepped clock starts no frame while a transfer is on its way (up to 10 s), as the
/// desktop's waits at the frame's start: a download lands at the same frame every run.
bool WaitingForTransfer(Page& page) {
    const engine::HttpClient& http = engine::HttpClient::Instance();
    if (http.PendingCount() <= http.ReadyCount()) {
        page.transferWaitSince = -1.0;
        return false;
    }
    const double now = emscripten_get_now();
    if (page.transferWaitSince < 0.0) page.transferWaitSince = now;
    return now - page.transferWaitSince < kTransferWaitMs;
}

/// Plays the playtest on for a slice and draws the slice's last frame; the result at its end.
EM_BOOL OnPlaytestFrame(double, void*) {
    Page& page = *g_page;
    if (page.ended) return EM_FALSE;
    const double start = emscripten_get_now();
    bool playing = true;
    for (bool last = false; playing && !last;) {
        if (WaitingForTransfer(page)) break;
        last = emscripten_get_now() - start >= kPlaytestSliceMs;
        page.window->SetDrawing(last);
        playing = page.playtest->Step();
    }
    page.window->SetDrawing(true);
    if (!page.firstFrameTold) {
        page.firstFrameTold = true;
        TellFirstFrame();
    }
    if (playing) return EM_TRUE;
    const int code = page.playtest->code();
    const std::string report = page.playtestReport.str();
    std::cout << report << std::flush;
    std::string line = report.substr(0, report.find('\n'));
    SetPageTitle(("playtest " + page.playtestName + (code == 0 ? " passed: " : " failed: ") + line).c_str());
    End(page, code);
    return EM_FALSE;
}

EM_BOOL OnFrame(double, void*) {
    Page& page = *g_page;
    if (page.ended) return EM_FALSE;
    engine::Engine& engine = page.session->engine();
    const double start = emscripten_get_now();
    engine.Frame();
    RecordFrameTime(emscripten_get_now() - start);
    if (!page.firstFrameTold) {
        page.firstFrameTold = true;
        TellFirstFrame();
    }
    if (engine.quitRequested()) {
        End(page, 0);
        return EM_FALSE;
    }
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Page& page = *g_page;
    if (page.ended) return EM_FALSE;
    engine::Engine& engine = page.session->engine();
    if (e->hidden) {
        // Nothing held stays held, and the save is kept now: a hidden page may be killed unasked.
        engine.GetService<engine::InputSystem>().QueueReleaseAll();
        engine.SetApplicationPaused(true);
        page.session->Keep();
    } else {
        engine.SetApplicationPaused(false);
    }
    return EM_FALSE;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void supermarket_page_hidden(int persisted) {
    if (!g_page || g_page->ended) return;
    // Kept for a return (the back button): saved as when hidden. Else the page goes: a quit.
    if (persisted) g_page->session->Keep();
    else End(*g_page, 0);
}

int main() {
    engine::KeepFreedMemoryForFrames();
    char* queryText = PageQueryText();
    const app::PageQuery query = app::ReadPageQuery(queryText ? queryText : "", engine::DataFolder::DefaultPath());
    std::free(queryText);
    for (const auto& [name, value] : query.settings)
        setenv(engine::Settings::EnvironmentName(name).c_str(), value.c_str(), 1);
    app::ParseResult parsed = app::ParseCommandLine(query.arguments);
    // A parameter the game cannot use is named, and the game starts without the page's options.
    std::string refused = query.ok() ? parsed.error : query.error;
    if (!refused.empty()) {
        std::cerr << "supermarket: the page's address is not used: " << refused << "\n";
        parsed = app::ParseCommandLine({});
    }

    const std::string playtestName = parsed.options.playtest.stem().string();
    int exitCode = 0;
    std::unique_ptr<app::Session> session = app::Session::Start(parsed.options, std::cerr, exitCode);
    if (!session) {
        ShowPageStatus("The game could not start; the browser's console says why.", 1);
        if (!playtestName.empty()) SetPageTitle(("playtest " + playtestName + " failed: the game could not start").c_str());
        return exitCode;
    }
    app::WindowOptions options;
    options.sizedByScreen = !playtestName.empty();
    std::string error;
    std::unique_ptr<app::Window> window = app::Window::Open(session->engine(), options, error);
    if (!window) {
        std::cerr << "supermarket: cannot draw in this page: " << error << "\n";
        ShowPageStatus(("The game cannot draw in this browser: " + error + ".").c_str(), 1);
        session->Finish(2);
        return 2;
    }
    g_page = new Page;
    g_page->session = std::move(session);
    g_page->window = std::move(window);
    app::OfferProbe();
    ListenForPageHide();
    if (!playtestName.empty()) {
        // Not paused when hidden: what the game does is the script's to say.
        g_page->playtestName = playtestName;
        g_page->playtest = std::make_unique<app::PlaytestRun>(g_page->session->engine(), g_page->session->script(),
                                                              g_page->playtestReport, g_page->session->recorder());
        SetPageTitle(("playtest " + playtestName + " playing").c_str());
        emscripten_request_animation_frame_loop(&OnPlaytestFrame, nullptr);
        return 0;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    emscripten_request_animation_frame_loop(&OnFrame, nullptr);
    return 0;
}

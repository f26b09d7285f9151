// The game in a page. The page's address stands for the command line and the environment; the
// session and its window live on the heap, and the browser's frame callback runs a frame each
// time it is called, long after main has returned. Being hidden (another tab, the phone's home
// screen) pauses the game and keeps what it saved; being closed finishes it as a quit would.

#include "app/PageQuery.hpp"
#include "app/Session.hpp"
#include "app/Window.hpp"
#include "app/web/Probe.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DataFolder.hpp"
#include "engine/platform/FrameAllocator.hpp"
#include "engine/platform/Settings.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

/// The running game: what the frame callback and the page's events reach.
struct Page {
    std::unique_ptr<app::Session> session;
    std::unique_ptr<app::Window> window;
    bool ended = false;
    bool firstFrameTold = false;
};

Page* g_page = nullptr;

EM_JS(char*, PageQueryText, (), { return allocateUTF8(location.search || ""); });

/// The page's status line and its title: the loading text while it starts, a refusal's reason.
EM_JS(void, ShowPageStatus, (const char* text, int failed), {
    if (Module['showStatus']) Module['showStatus'](UTF8ToString(text), !!failed);
});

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

    int exitCode = 0;
    std::unique_ptr<app::Session> session = app::Session::Start(parsed.options, std::cerr, exitCode);
    if (!session) {
        ShowPageStatus("The game could not start; the browser's console says why.", 1);
        return exitCode;
    }
    app::WindowOptions options;
    std::string error;
    std::unique_ptr<app::Window> window = app::Window::Open(session->engine(), options, error);
    if (!window) {
        std::cerr << "supermarket: cannot draw in this page: " << error << "\n";
        ShowPageStatus(("The game cannot draw in this browser: " + error + ".").c_str(), 1);
        session->Finish(2);
        return 2;
    }
    g_page = new Page{std::move(session), std::move(window)};
    app::OfferProbe();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    ListenForPageHide();
    emscripten_request_animation_frame_loop(&OnFrame, nullptr);
    return 0;
}

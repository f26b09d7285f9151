// The browser's window: the page's canvas with a WebGL 2 context, sized to the page and its
// device pixel ratio every frame, and the page's touches, mouse, keys and typed text queued for
// the input system as they arrive between frames. The browser shows each frame once its frame
// callback returns, so drawing swaps nothing.

#include "app/Window.hpp"

#include "app/BrowserEvents.hpp"
#include "app/Screenshot.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/EventSystem.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <functional>

namespace app {

namespace {

constexpr const char* kCanvas = "#canvas";

// What the page does for the game beside its events: no context menu, zoom or selection on the
// canvas; sound resumed by the first tap, click or key (phones count a touch's end as the
// gesture, not its start), paused while the page is hidden; the whole screen on a touch
// device's first tap, held sideways where the browser can lock it; a hidden text field that
// brings up the phone's keyboard while one of the game's fields has the focus, its typed text
// kept until the next frame takes it.
EM_JS(void, InstallPageBehaviour, (), {
    var canvas = document.querySelector('#canvas');
    var stop = function(e) { e.preventDefault(); };
    canvas.addEventListener('contextmenu', stop);
    document.addEventListener('gesturestart', stop, {passive: false});
    document.addEventListener('selectstart', stop);
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    var sound = function() {
        var audio = Module['SDL2'] && Module['SDL2'].audioContext;
        if (audio && audio.state === 'suspended' && document.visibilityState === 'visible') audio.resume();
    };
    ['touchend', 'click', 'keydown', 'pointerup'].forEach(function(type) {
        document.addEventListener(type, sound, true);
    });
    document.addEventListener('visibilitychange', function() {
        var audio = Module['SDL2'] && Module['SDL2'].audioContext;
        if (!audio) return;
        if (document.visibilityState === 'hidden') audio.suspend();
        else audio.resume();
    });
    if (coarse) {
        var full = function() {
            var root = document.documentElement;
            var request = root.requestFullscreen || root.webkitRequestFullscreen;
            if (request && !document.fullscreenElement) {
                var done = request.call(root, {navigationUI: 'hide'});
                // The store's screens are laid out for a phone held sideways; a browser that
                // lets a fullscreen page keep one way round keeps that one.
                var sideways = function() {
                    var o = screen.orientation;
                    if (o && o.lock) o.lock('landscape').catch(function() {});
                };
                if (done && done.then) done.then(sideways, function() {});
            }
        };
        document.addEventListener('touchend', full, {once: true, capture: true});
    }
    var field = document.createElement('input');
    field.type = 'text';
    field.id = 'text-entry';
    field.autocomplete = 'off';
    field.setAttribute('autocapitalize', 'words');
    field.setAttribute('aria-hidden', 'true');
    field.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
                          'font-size:16px;pointer-events:none;';
    document.body.appendChild(field);
    var page = Module['page'] = Module['page'] || {};
    // One space stays in the field, so a phone keyboard's delete always has something to delete.
    page.reset = function() {
        field.value = ' ';
        field.setSelectionRange(1, 1);
    };
    // Handed on at once, so typing and the taps around it reach the game in the order they came.
    field.addEventListener('input', function(e) {
        var erased = e.inputType === 'deleteContentBackward' ? 1 : 0;
        var typed = erased ? '' : (e.data || field.value.slice(1));
        page.reset();
        var text = allocateUTF8(typed);
        Module['_supermarket_text_typed'](text, erased);
        _free(text);
    });
    page.coarse = coarse;
    page.field = field;
});

/// A buffer of the Screen's size shown whole, its proportions kept.
EM_JS(void, FitCanvas, (), { document.querySelector('#canvas').style.objectFit = 'contain'; });

EM_JS(int, PointerIsCoarse, (), { return Module['page'] && Module['page'].coarse ? 1 : 0; });

EM_JS(void, FocusTextEntry, (int on), {
    var page = Module['page'];
    if (!page) return;
    if (on) {
        page.field.focus({preventScroll: true});
        page.reset();
    } else {
        page.field.blur();
    }
});

EM_JS(void, OpenInNewTab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });

EM_JS(void, ToggleFullscreenPage, (), {
    if (document.fullscreenElement) {
        document.exitFullscreen();
        return;
    }
    var done = document.documentElement.requestFullscreen({navigationUI: 'hide'});
    if (done && done.catch) done.catch(function() {});
});

/// Whether the key event is one the page (the browser) should still see.
bool LeftToThePage(const EmscriptenKeyboardEvent& e, engine::Key key) {
    if (e.ctrlKey || e.metaKey) return true; // the browser's shortcuts
    if (key == engine::Key::None) return true;
    if (key >= engine::Key::F1 && key <= engine::Key::F12 && key != engine::Key::F11) return true;
    return false;
}

} // namespace

bool DisplayAvailable() { return true; }

namespace {
/// What the open window does with the text field's input (typed text, or one erase).
std::function<void(const char*, bool)> g_typed;
} // namespace

struct Window::Impl {
    engine::Engine* engine = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<engine::Renderer> renderer;
    int earlySystem = 0, renderSystem = 0;
    int focusListener = 0, blurListener = 0;
    bool drawing = true;
    bool sizedByScreen = false; ///< WindowOptions::sizedByScreen
    bool textEntry = false;
    bool lookLock = false;    ///< the pointer is locked for a right-button look
    bool gameLock = false;    ///< the game asked for a locked cursor
    bool pointerLocked = false;
    std::filesystem::path screenshot;
    std::optional<std::string> screenshotResult;
    CanvasScale canvas;

    ~Impl() {
        g_typed = nullptr;
        emscripten_html5_remove_all_event_listeners();
        if (engine) {
            if (earlySystem) engine->RemoveSystem(earlySystem);
            if (renderSystem) engine->RemoveSystem(renderSystem);
            if (auto* events = engine->FindService<engine::EventSystem>()) {
                events->OnFocus.RemoveListener(focusListener);
                events->OnBlur.RemoveListener(blurListener);
            }
        }
        renderer.reset(); // its GL objects go while the context is current
        if (context) emscripten_webgl_destroy_context(context);
    }

    engine::InputSystem& input() { return engine->GetService<engine::InputSystem>(); }

    /// The drawing buffer follows the canvas's size on the page (rotation, a resized window,
    /// the keyboard coming up) and the device pixel ratio (a page zoomed, another screen).
    /// Sized by the Screen instead, the buffer takes the Screen's pixels and the page fits them in.
    void UpdateSize() {
        double cssWidth = 0.0, cssHeight = 0.0;
        emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
        CanvasScale wanted = CanvasFor(cssWidth, cssHeight, emscripten_get_device_pixel_ratio());
        if (sizedByScreen) {
            wanted.pixelWidth = engine::Screen::width();
            wanted.pixelHeight = engine::Screen::height();
        }
        if (wanted.pixelWidth != canvas.pixelWidth || wanted.pixelHeight != canvas.pixelHeight)
            emscripten_set_canvas_element_size(kCanvas, wanted.pixelWidth, wanted.pixelHeight);
        canvas = wanted;
        engine::Screen::SetSize(canvas.pixelWidth, canvas.pixelHeight);
    }

    void Pump() {
        UpdateSize();
        const bool wantGameLock = engine::Input::cursorLocked();
        if (wantGameLock != gameLock) {
            gameLock = wantGameLock;
            // A lock needs a gesture: asked for now, it is taken at the page's next event.
            if (gameLock) emscripten_request_pointerlock(kCanvas, EM_TRUE);
            else if (!lookLock) emscripten_exit_pointerlock();
        }
    }

    void Draw() {
        if (!drawing) return;
        renderer->Render(canvas.pixelWidth, canvas.pixelHeight);
        if (!screenshot.empty()) {
            std::string error;
            screenshotResult = SaveScreenshotPng(screenshot, error) ? std::string() : error;
            screenshot.clear();
        }
    }

    // --- The page's events ------------------------------------------------------------------

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto& self = *static_cast<Impl*>(user);
        const engine::TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART ? engine::TouchPhase::Began
                                       : type == EMSCRIPTEN_EVENT_TOUCHMOVE  ? engine::TouchPhase::Moved
                                       : type == EMSCRIPTEN_EVENT_TOUCHEND   ? engine::TouchPhase::Ended
                                                                             : engine::TouchPhase::Canceled;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            self.input().QueueTouch(static_cast<int>(t.identifier), phase,
                                    ScreenPixel(self.canvas, static_cast<double>(t.targetX), static_cast<double>(t.targetY)));
        }
        return EM_TRUE; // no scrolling, zooming or mouse events made up from the touch
    }

    static EM_BOOL OnMouseButton(int type, const EmscriptenMouseEvent* e, void* user) {
        auto& self = *static_cast<Impl*>(user);
        const int button = MouseButtonFor(e->button);
        if (button < 0) return EM_FALSE;
        const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
        if (!self.pointerLocked)
            self.input().QueueMouseMove(ScreenPixel(self.canvas, static_cast<double>(e->clientX), static_cast<double>(e->clientY)));
        self.input().QueueMouseButton(button, down);
        // Looking around with the right button locks the pointer, so it turns on past the edge.
        if (button == 1 && down && !self.pointerLocked) {
            self.lookLock = true;
            emscripten_request_pointerlock(kCanvas, EM_FALSE);
        } else if (button == 1 && !down && self.lookLock) {
            self.lookLock = false;
            if (!self.gameLock) emscripten_exit_pointerlock();
        }
        return EM_TRUE;
    }

    static EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* user) {
        auto& self = *static_cast<Impl*>(user);
        if (self.pointerLocked) {
            const double sx = self.canvas.pixelWidth / self.canvas.cssWidth;
            self.input().QueueMouseMotion({static_cast<float>(static_cast<double>(e->movementX) * sx),
                                           static_cast<float>(-static_cast<double>(e->movementY) * sx)});
        } else {
            self.input().QueueMouseMove(ScreenPixel(self.canvas, static_cast<double>(e->clientX), static_cast<double>(e->clientY)));
        }
        return EM_FALSE;
    }

    static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* user) {
        auto& self = *static_cast<Impl*>(user);
        self.input().QueueMouseWheel(WheelNotches(e->deltaX, e->deltaY, e->deltaMode));
        return EM_TRUE; // and no page zoom by a pinch on a touchpad
    }

    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
        auto& self = *static_cast<Impl*>(user);
        const engine::Key key = KeyForEvent(e->code, e->key);
        if (LeftToThePage(*e, key)) return EM_FALSE;
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        if (key == engine::Key::F11) {
            if (down && !e->repeat) self.ToggleFullscreen();
            return EM_TRUE;
        }
        if (!e->repeat) self.input().QueueKey(key, down);
        // While a field has the focus the letters go to the text field, which types them.
        if (self.textEntry && IsTypedCharacter(e->key)) return EM_FALSE;
        return EM_TRUE;
    }

    static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
        static_cast<Impl*>(user)->input().QueueReleaseAll();
        return EM_FALSE;
    }

    static EM_BOOL OnPointerLock(int, const EmscriptenPointerlockChangeEvent* e, void* user) {
        auto& self = *static_cast<Impl*>(user);
        self.pointerLocked = e->isActive;
        if (!e->isActive) self.lookLock = false;
        return EM_FALSE;
    }

    static EM_BOOL OnContextLost(int, const void*, void*) {
        engine::Log::Error("The browser took the page's WebGL context away; reload the page to draw again.");
        return EM_TRUE;
    }

    void Listen() {
        emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &OnMouseButton);
        // Up and moves from the whole page, so a drag that leaves the canvas still ends.
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &OnMouseButton);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &OnMouseMove);
        emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, &OnWheel);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnKey);
        // Not capturing: a captured blur is also every element's, the text field's among them.
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &OnBlur);
        emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, &OnPointerLock);
        emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE, &OnContextLost);
    }

    /// The whole page goes fullscreen (F11 inside a key event, a gesture); the canvas follows it.
    void ToggleFullscreen() { ToggleFullscreenPage(); }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() { engine::Browser::SetOpener({}); }

std::unique_ptr<Window> Window::Open(engine::Engine& engine, const WindowOptions& options, std::string& error) {
    auto impl = std::make_unique<Impl>();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;     // opaque, as a desktop window: the page never shows through
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE; // the reduced render scale blits into this framebuffer
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.failIfMajorPerformanceCaveat = EM_FALSE;
    attributes.enableExtensionsByDefault = EM_TRUE;
    impl->context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (impl->context <= 0) {
        error = "the browser gives no WebGL 2 context";
        impl->context = 0;
        return nullptr;
    }
    emscripten_webgl_make_context_current(impl->context);
    impl->renderer = std::make_unique<engine::Renderer>();
    if (!impl->renderer->Initialize(error)) return nullptr;
    impl->engine = &engine;
    impl->sizedByScreen = options.sizedByScreen;
    InstallPageBehaviour();
    if (options.sizedByScreen) FitCanvas();
    impl->UpdateSize();

    Impl* raw = impl.get();
    impl->earlySystem = engine.AddSystem(engine::FramePhase::EarlyUpdate, [raw] { raw->Pump(); });
    // A phone's screen shows the touch controls from the start: its pointer is a finger.
    if (PointerIsCoarse()) engine.GetService<engine::InputSystem>().touchDevice = true;
    auto& events = engine.GetService<engine::EventSystem>();
    impl->focusListener = events.OnFocus.AddListener([raw](engine::InputField*) {
        raw->textEntry = true;
        FocusTextEntry(1);
    });
    impl->blurListener = events.OnBlur.AddListener([raw](engine::InputField*) {
        raw->textEntry = false;
        FocusTextEntry(0);
    });
    impl->renderSystem = engine.AddSystem(engine::FramePhase::Render, [raw] { raw->Draw(); });
    impl->Listen();
    g_typed = [raw](const char* text, bool erased) {
        if (!raw->textEntry) return;
        if (erased) {
            raw->input().QueueKey(engine::Key::Backspace, true);
            raw->input().QueueKey(engine::Key::Backspace, false);
        }
        if (text && *text) raw->input().QueueText(text);
    };
    engine::Browser::SetOpener([](const std::string& url) {
        OpenInNewTab(url.c_str());
        return true;
    });
    if (options.sound) {
        // Opened now; the browser lets it play from the first tap, click or key.
        auto& mixer = engine.GetService<engine::AudioMixer>();
        if (!mixer.deviceOpen() && !mixer.OpenDevice()) engine::Log::Warning("No sound in this browser; playing silently.");
    }
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::closeRequested() const { return false; }
void Window::ToggleFullscreen() { impl_->ToggleFullscreen(); }
void Window::SetDrawing(bool drawing) { impl_->drawing = drawing; }
void Window::RequestScreenshot(const std::filesystem::path& path) {
    impl_->screenshot = path;
    impl_->screenshotResult.reset();
}
std::optional<std::string> Window::screenshotResult() const { return impl_->screenshotResult; }
engine::Renderer& Window::renderer() { return *impl_->renderer; }
int Window::width() const { return impl_->canvas.pixelWidth; }
int Window::height() const { return impl_->canvas.pixelHeight; }

} // namespace app

/// Text the page's text field took (a phone's keyboard, or keys while a field has the focus),
/// or one character erased before the caret.
extern "C" EMSCRIPTEN_KEEPALIVE void supermarket_text_typed(const char* text, int erased) {
    if (app::g_typed) app::g_typed(text, erased != 0);
}

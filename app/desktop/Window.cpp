#include "app/Window.hpp"

#include "app/Screenshot.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/EventSystem.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <iostream>

namespace app {

namespace {

engine::Key KeyFor(SDL_Scancode code) {
    using engine::Key;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (code - SDL_SCANCODE_KP_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_KP_PERIOD: return Key::KeypadPeriod;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::None;
    }
}

/// SDL's video subsystem, started once per process and kept (tests open several windows).
bool StartVideo(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace

bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wayland || !*wayland)) return false;
    std::string error;
    return StartVideo(error);
}

struct Window::Impl {
    engine::Engine* engine = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
    int earlySystem = 0, renderSystem = 0;
    int focusListener = 0, blurListener = 0;
    bool close = false;
    bool drawing = true;
    bool relative = false;
    bool showWhenDrawn = false; ///< held hidden until the first frame that draws something
    Uint64 openedTicks = 0;
    std::filesystem::path screenshot;
    std::optional<std::string> screenshotResult;
    int width = 1, height = 1;

    ~Impl() {
        if (engine) {
            if (earlySystem) engine->RemoveSystem(earlySystem);
            if (renderSystem) engine->RemoveSystem(renderSystem);
            if (auto* events = engine->FindService<engine::EventSystem>()) {
                events->OnFocus.RemoveListener(focusListener);
                events->OnBlur.RemoveListener(blurListener);
            }
        }
        renderer.reset(); // its GL objects go while the context is current
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }

    void UpdateSize() {
        SDL_GL_GetDrawableSize(window, &width, &height);
        engine::Screen::SetSize(width, height);
    }

    /// Window coordinates (top-left origin, points) to screen pixels (bottom-left origin).
    engine::Vector2 ToPixels(float x, float y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window, &w, &h);
        const float sx = static_cast<float>(width) / static_cast<float>(std::max(w, 1));
        const float sy = static_cast<float>(height) / static_cast<float>(std::max(h, 1));
        return {x * sx, static_cast<float>(height) - y * sy};
    }

    void Pump() {
        auto& input = engine->GetService<engine::InputSystem>();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: close = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.QueueReleaseAll();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11) {
                    ToggleFullscreen();
                    break;
                }
                const engine::Key key = KeyFor(e.key.keysym.scancode);
                if (key != engine::Key::None) input.QueueKey(key, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_TEXTINPUT: input.QueueText(e.text.text); break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                if (relative) {
                    const engine::Vector2 scale = ToPixels(1.0f, 0.0f) - ToPixels(0.0f, 0.0f);
                    input.QueueMouseMotion({static_cast<float>(e.motion.xrel) * scale.x,
                                            -static_cast<float>(e.motion.yrel) * scale.x});
                } else {
                    input.QueueMouseMove(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                                 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
                if (button < 0) break;
                if (!relative) input.QueueMouseMove(ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                input.QueueMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                input.QueueMouseWheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const engine::TouchPhase phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                                               : e.type == SDL_FINGERUP   ? engine::TouchPhase::Ended
                                                                          : engine::TouchPhase::Moved;
                const engine::Vector2 pixel(e.tfinger.x * static_cast<float>(width),
                                            (1.0f - e.tfinger.y) * static_cast<float>(height));
                input.QueueTouch(static_cast<int>(e.tfinger.fingerId), phase, pixel);
                break;
            }
            default: break;
            }
        }
        const bool wantRelative = engine::Input::cursorLocked();
        if (wantRelative != relative) {
            relative = wantRelative;
            SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
            // Freed, the pointer clicks where it shows again.
            if (!relative) {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                input.QueueMouseMove(ToPixels(static_cast<float>(x), static_cast<float>(y)));
            }
        }
    }

    void Draw() {
        if (!drawing) return;
        renderer->Render(width, height);
        // Shown with its first picture (the loading screen), never as an empty black window;
        // after a second it shows anyway.
        if (showWhenDrawn && (renderer->stats().drawCalls > 0 || SDL_GetTicks64() - openedTicks > 1000)) {
            showWhenDrawn = false;
            SDL_ShowWindow(window);
        }
        if (!screenshot.empty()) {
            std::string error;
            screenshotResult = SaveScreenshotPng(screenshot, error) ? std::string() : error;
            screenshot.clear();
        }
        SDL_GL_SwapWindow(window);
    }

    void ToggleFullscreen() {
        const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        UpdateSize();
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() { engine::Browser::SetOpener({}); }

std::unique_ptr<Window> Window::Open(engine::Engine& engine, const WindowOptions& options, std::string& error) {
    if (!StartVideo(error)) return nullptr;
    auto impl = std::make_unique<Impl>();
    auto attempt = [&](int profile, int major, int minor) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        // A window for play opens hidden and shows with its first drawn frame.
        if (options.hidden || options.screenshot.empty()) flags |= SDL_WINDOW_HIDDEN;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(options.width, 1), std::max(options.height, 1), flags);
        if (!impl->window) return false;
        impl->context = SDL_GL_CreateContext(impl->window);
        if (impl->context) return true;
        SDL_DestroyWindow(impl->window);
        impl->window = nullptr;
        return false;
    };
    // Desktop core profile first, then OpenGL ES 3.0 (the same shaders serve both).
    if (!attempt(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3) && !attempt(SDL_GL_CONTEXT_PROFILE_ES, 3, 0)) {
        error = std::string("no OpenGL 3.3 or ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    impl->renderer = std::make_unique<engine::Renderer>();
    if (!impl->renderer->Initialize(error)) return nullptr;
    impl->engine = &engine;
    impl->showWhenDrawn = !options.hidden && options.screenshot.empty();
    impl->openedTicks = SDL_GetTicks64();
    impl->UpdateSize();

    Impl* raw = impl.get();
    // Registered before the input service exists, so this frame's events are applied this frame.
    impl->earlySystem = engine.AddSystem(engine::FramePhase::EarlyUpdate, [raw] { raw->Pump(); });
    // A touch screen shows the on-screen controls from the start; elsewhere the first touch does.
    if (SDL_GetNumTouchDevices() > 0) engine.GetService<engine::InputSystem>().touchDevice = true;
    auto& events = engine.GetService<engine::EventSystem>();
    impl->focusListener = events.OnFocus.AddListener([](engine::InputField*) { SDL_StartTextInput(); });
    impl->blurListener = events.OnBlur.AddListener([](engine::InputField*) { SDL_StopTextInput(); });
    SDL_StopTextInput();
    impl->renderSystem = engine.AddSystem(engine::FramePhase::Render, [raw] { raw->Draw(); });
    // Outside links open in the system's browser while there is a window.
    engine::Browser::SetOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    if (options.sound) {
        auto& mixer = engine.GetService<engine::AudioMixer>();
        if (!mixer.deviceOpen() && !mixer.OpenDevice()) engine::Log::Warning("No sound card; playing silently.");
    }
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::closeRequested() const { return impl_->close; }
void Window::ToggleFullscreen() { impl_->ToggleFullscreen(); }
void Window::SetDrawing(bool drawing) { impl_->drawing = drawing; }
void Window::RequestScreenshot(const std::filesystem::path& path) {
    impl_->screenshot = path;
    impl_->screenshotResult.reset();
}
std::optional<std::string> Window::screenshotResult() const { return impl_->screenshotResult; }
engine::Renderer& Window::renderer() { return *impl_->renderer; }
int Window::width() const { return impl_->width; }
int Window::height() const { return impl_->height; }

int RunWindow(engine::Engine& engine, const WindowOptions& options) {
    std::string error;
    if (!DisplayAvailable()) {
        std::cerr << "supermarket: no display to open a window on (set DISPLAY, or use --headless)\n";
        return 2;
    }
    std::unique_ptr<Window> window = Window::Open(engine, options, error);
    if (!window) {
        std::cerr << "supermarket: cannot open a window: " << error << "\n";
        return 2;
    }
    int code = 0;
    const bool shot = !options.screenshot.empty();
    if (options.driver) {
        code = options.driver(engine);
        if (shot) {
            window->RequestScreenshot(options.screenshot);
            engine.Frame();
        }
    } else {
        // A screenshot run only needs its last frame drawn.
        if (shot) window->SetDrawing(false);
        const double start = engine.clock().NowSeconds();
        const double limit = options.seconds.value_or(shot ? 1.0 : -1.0);
        while (!window->closeRequested() && !engine.quitRequested()) {
            if (limit >= 0.0 && engine.clock().NowSeconds() - start >= limit) break;
            engine.Frame();
        }
        if (shot) {
            window->SetDrawing(true);
            window->RequestScreenshot(options.screenshot);
            engine.Frame();
        }
    }
    if (shot) {
        const auto result = window->screenshotResult();
        if (!result || !result->empty()) {
            std::cerr << "supermarket: screenshot failed: " << (result ? *result : std::string("no frame drawn")) << "\n";
            return code == 0 ? 2 : code;
        }
    }
    return code;
}

} // namespace app

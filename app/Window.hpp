#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
class Renderer;
} // namespace engine

namespace app {

/// How the desktop window opens and how long it runs.
struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;       ///< F11 toggles it while running
    bool vsync = true;
    bool hidden = false;           ///< no visible window (screenshots under a test X server)
    bool sound = true;             ///< open the sound card when the audio module can
    std::string title = "Supermarket";
    std::optional<double> seconds; ///< stop after this many clock seconds; empty: until closed or quit
    std::filesystem::path screenshot; ///< written from the last frame drawn, when set
    /// Runs the frames itself instead of the window's loop (the playtest driver); its
    /// result is the exit code. Every frame it runs is drawn.
    std::function<int(engine::Engine&)> driver;
    /// The drawing takes the size the run gives the Screen (a playtest's `screen`) rather than
    /// giving the Screen the window's; the page's canvas does this (a playtest in the page).
    bool sizedByScreen = false;
};

/// True when a window can be opened (an X or Wayland display is reachable).
bool DisplayAvailable();

/// A desktop window with an OpenGL context, attached to an engine: each frame its
/// EarlyUpdate system feeds SDL events to the InputSystem and the Screen size, and its
/// Render system draws the frame and shows it.
class Window {
public:
    /// Opens the window; null with `error` set when it cannot.
    static std::unique_ptr<Window> Open(engine::Engine& engine, const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The player closed the window.
    bool closeRequested() const;
    void ToggleFullscreen();
    /// Draw frames or only run them (a screenshot run draws only its last frame).
    void SetDrawing(bool drawing);
    /// Writes the next drawn frame to a PNG before it is shown. The result of the write is
    /// read with screenshotResult() after that frame.
    void RequestScreenshot(const std::filesystem::path& path);
    /// Empty until a requested screenshot was attempted; then "" on success, else the reason.
    std::optional<std::string> screenshotResult() const;
    engine::Renderer& renderer();
    /// Drawable size in pixels.
    int width() const;
    int height() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Opens a window on `engine` and runs it as the options say: its own frame loop until the
/// window closes, the engine asks to quit or `seconds` pass, or the options' driver. Returns
/// the exit code: 0 done (or the driver's code), 2 when no window can be opened (one line
/// on stderr) or the screenshot could not be written.
int RunWindow(engine::Engine& engine, const WindowOptions& options);

} // namespace app

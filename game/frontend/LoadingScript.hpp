#pragma once

#include "engine/core/Task.hpp"
#include "game/core/SingletonDoNotDestroy.hpp"

#include <vector>

namespace engine {
class Slider;
class Text;
} // namespace engine

namespace game {

class ImageLocalisation;

/// The loading screen that carries every scene change. Its object also carries the canvas
/// group that shows (alpha 1, blocking input) or hides the whole screen.
class LoadingScript : public SingletonDoNotDestroy<LoadingScript> {
public:
    engine::Ref<engine::Slider> loadingFill;   ///< the progress bar, 0 to 1
    engine::Ref<engine::Text> loadingProgress; ///< the percentage text ("37 %")
    float addition = 0.01f;                    ///< bar growth per step; must be above 0
    float wait = 0.01f;                        ///< seconds between two steps
    engine::Ref<engine::GameObject> appOpen;   ///< the opening cover
    engine::Ref<engine::GameObject> loader;    ///< the loading bar group
    std::vector<engine::Ref<ImageLocalisation>> imageLocalisations; ///< per-language pictures of the screen

    FIELDS(loadingFill, loadingProgress, addition, wait, appOpen, loader, imageLocalisations)

    /// Starts the start-up routine: the opening cover, then the loader and, in the loading
    /// scene, the load of the main menu. From then on a scene change that did not come through
    /// this screen (a direct load) takes the screen down, so it never covers a live scene, and
    /// the game's keys wait while the screen is up.
    void Start() override;
    void OnDestroy() override;
    /// Routine: the cover for 6 s, then the loader; loads the menu when the active scene is the
    /// loading scene.
    engine::Task StartUp();

    /// Routine: shows the loading screen and loads the scene with build index `scene` + 1 in the
    /// background; it ends in the frame that lets the new scene activate, and the screen hides 2 s later.
    /// Refused (with a warning) while another load runs. A load whose routine is cancelled before
    /// it lets its scene in (its caller's scene went) takes the screen down.
    engine::Task AsynchronousLoad(int scene);
    /// Hides the loading screen and resets the bar and its text.
    void Test();
    /// Routine: shows the medium rectangle while the loading screen is up.
    engine::Task SetBanner();

    /// The step counter of the running or last load.
    int percentage() const { return percentage_; }
    /// An AsynchronousLoad routine is running (from its start until it lets the scene in).
    bool isLoading() const { return running_; }
    /// The loading screen is up: it takes every touch and click, and the game's keys wait.
    /// False when there is no loading screen.
    static bool ScreenIsUp();

private:
    friend struct LoadRun;
    /// This screen is up: shown and blocking input.
    bool Up() const;

    int percentage_ = 0;
    bool loading_ = false; ///< from AsynchronousLoad until the screen is hidden
    bool running_ = false; ///< an AsynchronousLoad routine lives
    int sceneListener_ = 0;
};

} // namespace game

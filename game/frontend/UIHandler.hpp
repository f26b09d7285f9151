#pragma once

#include "game/core/Singleton.hpp"

#include <vector>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Slider;
class Sprite;
class Text;
} // namespace engine

namespace game {

class ShelfItemPriceUIHandler;

/// The store's HUD: currency counters, the shared hand / drop-box / dispose-box
/// buttons, settings, pause, home and restart, and the reward buttons.
class UIHandler : public Singleton<UIHandler> {
public:
    engine::Ref<engine::Button> interactHandBtn;     ///< the one action button shared by all interactables
    engine::Ref<engine::GameObject> priceUI;         ///< the price panel's object
    engine::Ref<engine::GameObject> notEnoughCash;   ///< "not enough cash or light" popup
    engine::Ref<engine::CanvasGroup> controlsCG;     ///< the on-screen touch controls; alpha 0 hides them
    engine::Ref<engine::Button> dropBoxBtn;
    engine::Ref<engine::Button> disposeBoxBtn;
    engine::Ref<ShelfItemPriceUIHandler> shelfItemPriceUIHandler; ///< the price panel's component
    std::vector<engine::Ref<engine::Text>> cashTxt;    ///< every label showing the cash
    std::vector<engine::Ref<engine::Text>> lightTxt;   ///< every label showing the light
    std::vector<engine::Ref<engine::Text>> boosterTxt; ///< every label showing the boosters
    engine::Ref<engine::Slider> music;               ///< music level
    engine::Ref<engine::Slider> sound;               ///< sound-effect level
    engine::Ref<engine::Sprite> on;                  ///< toggle picture for "on"
    engine::Ref<engine::Sprite> off;                 ///< toggle picture for "off"
    engine::Ref<engine::Image> musicToggle;
    engine::Ref<engine::Image> soundToggle;
    engine::Ref<engine::Button> musicBtn;            ///< music on/off
    engine::Ref<engine::Button> soundBtn;            ///< sound on/off
    engine::Ref<engine::Slider> rotationS;           ///< look sensitivity
    engine::Ref<engine::Slider> renderScaleS;        ///< the 3D view's share of the window's resolution

    FIELDS(interactHandBtn, priceUI, notEnoughCash, controlsCG, dropBoxBtn, disposeBoxBtn, shelfItemPriceUIHandler,
           cashTxt, lightTxt, boosterTxt, music, sound, on, off, musicToggle, soundToggle, musicBtn, soundBtn,
           rotationS, renderScaleS)

    // Accessors to the scene instance's fields; null when there is no instance or the field is unset.
    static engine::Button* InteractHandBtn();
    static engine::GameObject* InteractHandObj();
    static engine::GameObject* PriceUI();
    static engine::GameObject* NotEnoughCash();
    static engine::CanvasGroup* ControlsCG();
    static engine::Button* DropBoxBtn();
    static engine::Button* DisposeBoxBtn();
    static ShelfItemPriceUIHandler* ShelfItemPriceUI();

    /// Hides the hand button and removes every action code added to its click event.
    static void DisableInteractBtn();

    /// Sets the toggles' pictures and the sliders from the saved levels and wires their changes.
    void Start() override;
    /// Shows the saved "Cash", "Light" and "BoosterAmount" on the counters.
    void Update() override;

    /// Cash reward button: rewarded ad with GiveCashReward as the reward; logs "GetCoin_Button".
    void RewardPlayer();
    /// Light reward button: rewarded ad with GiveLightReward as the reward; logs "GetLight_Button".
    void RewardLightPlayer();
    /// Loads the main menu through the loading screen; logs "GoToHome_Button".
    void GoToHome();
    /// Reloads the store through the loading screen; logs "Restart_Button".
    void Restart();
    /// Logs "GamePause_Button" and shows the MRec.
    void PauseAd();
    /// Logs "GameResume_Button" and hides the MRec.
    void Resume();
    /// Music level from `slider` (saved and applied at once).
    void SetMusic(engine::Slider* slider);
    /// Sound-effect level from `slider` (saved; applies to later effects).
    void SetSound(engine::Slider* slider);
    /// "Cash" += 30.
    void GiveCashReward();
    /// "Light" += 10.
    void GiveLightReward();

private:
    /// The scene's HUD, or null; unlike Instance() it never creates one.
    static UIHandler* Existing();
    /// `toggle` shows `on` when the level saved under `levelKey` (default 1) is exactly 1, else `off`.
    void ShowToggle(engine::Image* toggle, const char* levelKey) const;
};

} // namespace game

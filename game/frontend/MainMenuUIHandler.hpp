#pragma once

#include "engine/core/GameObject.hpp"

#include <string>
#include <vector>

namespace engine {
class Slider;
class Text;
} // namespace engine

namespace game {

/// The main menu: currencies, rewarded ads for cash and light, the settings popup, outside
/// links and the start of the game.
class MainMenuUIHandler : public engine::Component {
public:
    std::vector<engine::Ref<engine::Text>> coinTxt;    ///< every label showing the cash
    std::vector<engine::Ref<engine::Text>> lightTxt;   ///< every label showing the light
    std::vector<engine::Ref<engine::Text>> boosterTxt; ///< every label showing the boosters
    engine::Ref<engine::GameObject> settingPopup;
    engine::Ref<engine::Slider> music; ///< music level, 0 to 1
    engine::Ref<engine::Slider> sound; ///< sound level, 0 to 1

    FIELDS(coinTxt, lightTxt, boosterTxt, settingPopup, music, sound)

    /// Puts the sliders at the saved levels and hides the medium rectangle.
    void Start() override;
    /// Writes the saved currencies into their labels.
    void Update() override;

    /// A rewarded ad for 30 cash.
    void RewardPlayer();
    /// A rewarded ad for 10 light.
    void RewardLightPlayer();
    /// Opens `url` in the device's browser (the address is the calling button's setting).
    void OpenUrl(const std::string& url);
    void OpenSetting();
    void CloseSetting();
    /// Loads the store behind the loading screen.
    void StartGame();
    void SetMusic(float level);
    void SetSound(float level);

    /// Saved cash + 30.
    static void GiveCashReward();
    /// Saved light + 10.
    static void GiveLightReward();
};

} // namespace game

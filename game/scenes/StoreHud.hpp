#pragma once

#include "game/scenes/store/BankPanel.hpp"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class GameObject;
class Image;
class InputField;
class Joystick;
class Slider;
class Text;
class TouchLookArea;
} // namespace engine

namespace game::scene {

/// The widgets of the store's screen, built by BuildStoreHud and wired by the scene builder
/// (store/HudWiring.hpp, store/PaymentWiring.hpp).
/// Every object sits under the "HUD" canvas; paths below are from there.
struct StoreHud {
    engine::Canvas* canvas = nullptr;

    // "Controls": the on-screen touch controls (alpha 0 hides them while a panel is open).
    engine::CanvasGroup* controls = nullptr;
    engine::Joystick* joystick = nullptr;
    engine::TouchLookArea* lookArea = nullptr;
    engine::Button* hand = nullptr;       ///< "Controls/Hand Button", inactive until an interactable offers it
    engine::Button* dropBox = nullptr;    ///< "Controls/Drop Box Button"
    engine::Button* disposeBox = nullptr; ///< "Controls/Dispose Box Button"
    engine::Button* rotateLeft = nullptr;  ///< object placement's turn buttons, shown while an object is held
    engine::Button* rotateRight = nullptr;
    engine::Button* pickUp = nullptr;      ///< "Controls/Pick Up Button", offered by the object mover
    engine::Button* dropObject = nullptr;  ///< "Controls/Set Down Button", shown while the held unit fits
    engine::GameObject* moveHint = nullptr;
    engine::GameObject* turnHint = nullptr;
    engine::GameObject* aimMark = nullptr; ///< "Controls/Crosshair/Mark", set by BuildDesktopHud

    // "Top Bar": counters and the XP bar.
    std::vector<engine::Text*> cash, light, boosters;
    engine::Image* xpBar = nullptr;
    engine::Text* levelText = nullptr;
    engine::Text* xpText = nullptr;
    engine::Button* pause = nullptr;
    engine::Button* settings = nullptr;
    engine::Button* rewardCash = nullptr;
    engine::Button* rewardLight = nullptr;

    engine::CanvasGroup* instruction = nullptr; ///< "Instruction" banner
    engine::Text* instructionText = nullptr;
    engine::GameObject* tutorialBox = nullptr;  ///< "Tutorial Box"
    engine::Text* tutorialText = nullptr;
    engine::Button* tutorialClose = nullptr;    ///< "Tutorial Box/Close"

    engine::Button* leaveCheckout = nullptr; ///< "Leave Checkout Button"
    engine::GameObject* nextDayPanel = nullptr; ///< "Next Day Panel", holding the button
    engine::Button* nextDay = nullptr;          ///< "Next Day Panel/Next Day Button"
    BankPanel bank;                          ///< "Not Enough Cash": the one popup of every shortage
    engine::GameObject* notEnoughCash = nullptr; ///< bank.panel
    engine::GameObject* priceUI = nullptr;   ///< "Price Panel", filled by BuildPricePanel (store/PricePanel.hpp)
    engine::Button* priceClose = nullptr;    ///< set once the price panel is filled
    engine::GameObject* priceDone = nullptr; ///< "Price Done Panel", likewise
    engine::Button* priceDoneOk = nullptr;
    engine::GameObject* buyShelfPanel = nullptr; ///< "Buy Shelf Panel", set by BuildShelves (store/Shelves.hpp)
    engine::Button* buyShelfClose = nullptr;

    engine::GameObject* shopNamePanel = nullptr; ///< "Shop Name Panel", shown while no name is saved
    engine::GameObject* shopNameRefused = nullptr; ///< "Name Required", shown when a blank name is confirmed
    engine::InputField* shopNameInput = nullptr;
    engine::Button* shopNameOk = nullptr;

    engine::GameObject* settingsPanel = nullptr;
    engine::Slider* music = nullptr;
    engine::Slider* sound = nullptr;
    engine::Slider* sensitivity = nullptr;
    engine::Slider* renderScale = nullptr;
    engine::Button* musicToggle = nullptr;
    engine::Button* soundToggle = nullptr;
    engine::Image* musicToggleImage = nullptr;
    engine::Image* soundToggleImage = nullptr;
    engine::Button* settingsClose = nullptr;

    engine::GameObject* pausePanel = nullptr;
    engine::Button* resume = nullptr;
    engine::Button* home = nullptr;
    engine::Button* restart = nullptr;

    // "Cash Panel": the change to give back.
    engine::GameObject* cashPanel = nullptr;
    engine::Text* cashRecieved = nullptr;
    engine::Text* cashTotal = nullptr;
    engine::Text* cashChange = nullptr;
    engine::Text* cashGiving = nullptr;
    engine::Button* cashOk = nullptr;
    engine::Button* cashReset = nullptr;
    engine::Button* cashPutBack = nullptr; ///< "Put Back": unseen; closes the panel unsettled (Esc)
    std::vector<engine::Button*> denominations; ///< in the order of the layout's denominations

    // "Card Panel": the card terminal.
    engine::GameObject* cardPanel = nullptr;
    engine::Text* cardTotal = nullptr;
    engine::Text* cardGiving = nullptr;
    engine::Button* cardOk = nullptr;
    engine::Button* cardDelete = nullptr;
    engine::Button* cardReset = nullptr;
    engine::Button* cardPutBack = nullptr; ///< "Put Back", as on the cash panel
    std::vector<std::pair<std::string, engine::Button*>> keys; ///< "0".."9" and "."

    // The laptop's order screen, built by BuildLaptopScreen (game/scenes/store/Laptop.hpp).
    engine::GameObject* laptopPanel = nullptr;
    engine::Button* laptopClose = nullptr;
};

/// Names a denomination button: "$10", "$0.25", ...
std::string DenominationLabel(float value);

/// Builds the screen canvas "HUD" with every widget above but the laptop's, panels and popups inactive.
StoreHud BuildStoreHud(const std::vector<float>& denominations);

/// Once every panel of the HUD is built: the popups are drawn over every panel, and the pause and
/// settings panels (shown with the medium rectangle) over everything, each taking every tap
/// around it, so nothing beneath them can be pressed.
void RaisePopups(const StoreHud& hud);

} // namespace game::scene

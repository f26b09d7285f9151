#pragma once

#include "engine/core/Task.hpp"
#include "game/core/Singleton.hpp"

#include <string>
#include <vector>

namespace engine {
class FirstPersonController;
class Text;
} // namespace engine

namespace game {

/// The tutorial stages: each shows its pointers alone and its text in the tutorial box. The
/// callers test the stage keys; the stage operations check nothing.
class TutorialManager : public Singleton<TutorialManager> {
public:
    engine::Ref<engine::GameObject> moveTut;                  ///< the walking hint
    engine::Ref<engine::GameObject> rotateTut;                ///< the looking-around hint
    engine::Ref<engine::GameObject> tutObj;                   ///< the tutorial text box
    engine::Ref<engine::FirstPersonController> controller;    ///< the player's controller
    engine::Ref<engine::Text> tutTxt;                         ///< the text of the tutorial box
    std::vector<engine::Ref<engine::GameObject>> ComputerTut;        ///< pointers of the laptop stage
    std::vector<engine::Ref<engine::GameObject>> DeliveryTut;        ///< pointers of the delivery stage
    std::vector<engine::Ref<engine::GameObject>> ShelfTut;           ///< pointers of the shelf-stocking stage
    std::vector<engine::Ref<engine::GameObject>> DustbinTut;         ///< pointers of the dustbin stage
    std::vector<engine::Ref<engine::GameObject>> ShelfPriceTut;      ///< pointers of the price-setting stage
    std::vector<engine::Ref<engine::GameObject>> ShopOCTut;          ///< pointers of the shop-opening stage
    std::vector<engine::Ref<engine::GameObject>> CheckoutCounterTut; ///< pointers of the counter stage

    FIELDS(moveTut, rotateTut, tutObj, controller, tutTxt, ComputerTut, DeliveryTut, ShelfTut, DustbinTut,
           ShelfPriceTut, ShopOCTut, CheckoutCounterTut)

    /// Runs the start routine: the walking hint, then the looking hint, then the first of the
    /// laptop, delivery and shelf-stocking stages not yet done.
    void Start() override;

    /// Laptop stage ("computer_tutorial").
    void StartComputerTutorial();
    /// Delivery stage ("delivery_tutorial").
    void StartDeliveryTutorial();
    /// Shelf-stocking stage ("shelf_setting_tutorial").
    void StartShelfSettingTutorial();
    /// Dustbin stage ("dustbin_tutorial").
    void StartDustbinTutorial();
    /// Price-setting stage ("price_setting_tutorial").
    void StartPriceSettingTutorial();
    /// Shop-opening stage ("shop_open_close_tutorial").
    void ShopOpenCloseTutorial();
    /// Counter stage ("counter_tutorial").
    void StartCounterTutorial();
    /// Shows the looking hint and allows looking around, unless "RotatingTutorial" is 1.
    void ShowRotationTutorial();

    /// Shows the tutorial box with `tut`, unchanged; written out letter by letter when the label
    /// carries a WordByWordText (not for Arabic, which shows whole).
    void SetTutTxt(const std::string& tut);
    /// Hides every stage's pointers, then shows those of `objects`.
    void ActivateTutorials(const std::vector<engine::Ref<engine::GameObject>>& objects);
    /// The built-in text for `key` in the saved language ("myLanguage": 2 Portuguese, 1 Arabic,
    /// else English); `key` itself when the table lacks it.
    static std::string GetLocalizedText(const std::string& key);

private:
    engine::Task StartRoutine();
    void StartStage(const char* name, const std::vector<engine::Ref<engine::GameObject>>& pointers,
                    const char* textKey);
};

} // namespace game

#pragma once

#include "game/core/Singleton.hpp"

#include <string>
#include <vector>

namespace game {

/// The tutorial stages. Only the stages the store's selling starts so far.
class TutorialManager : public Singleton<TutorialManager> {
public:
    std::vector<engine::Ref<engine::GameObject>> CheckoutCounterTut; ///< pointers of the counter stage

    FIELDS(CheckoutCounterTut)

    /// Starts the dustbin stage.
    void StartDustbinTutorial();
    /// Starts the price-setting stage.
    void StartPriceSettingTutorial();
    /// Starts the counter stage.
    void StartCounterTutorial();
    /// The built-in text for `key` in the saved language; `key` itself when the table lacks it.
    static std::string GetLocalizedText(const std::string& key);
};

} // namespace game

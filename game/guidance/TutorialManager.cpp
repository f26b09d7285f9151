#include "game/guidance/TutorialManager.hpp"

namespace game {

void TutorialManager::StartDustbinTutorial() {} // Not built yet.
void TutorialManager::StartPriceSettingTutorial() {} // Not built yet.
void TutorialManager::StartCounterTutorial() {} // Not built yet.
std::string TutorialManager::GetLocalizedText(const std::string& key) { return key; } // Not built yet.

} // namespace game

#include "game/guidance/InstructionHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Text.hpp"
#include "game/guidance/TutorialManager.hpp"

namespace game {

void InstructionHandler::ShowInstruction(const std::string& ins) {
    engine::Log::Info("ShowInstruction");
    if (engine::Text* text = txt.get()) text->text = TutorialManager::GetLocalizedText(ins);
    engine::CanvasGroup* group = cG.get();
    if (group) group->alpha = 1.0f;
    // The banner off and on again, so its appearing starts over.
    engine::GameObject* banner = group ? group->gameObject() : gameObject();
    banner->SetActive(false);
    banner->SetActive(true);
}

void InstructionHandler::HideInstruction() {
    engine::Log::Info("HideInstruction");
    if (engine::CanvasGroup* group = cG.get()) group->alpha = 0.0f;
}

} // namespace game

#include "game/localisation/ScreenDirection.hpp"

#include "engine/core/Engine.hpp"
#include "engine/ui/Canvas.hpp"

namespace game {

bool ReadsRightToLeft(CurrentLanguage language) { return language == CurrentLanguage::Arabic; }

void ApplyScreenDirection(CurrentLanguage language) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    const bool mirrored = ReadsRightToLeft(language);
    engine->ForEachRoot([mirrored](engine::GameObject* root) {
        for (engine::Canvas* canvas : root->GetComponentsInChildren<engine::Canvas>(true)) canvas->rightToLeft = mirrored;
    });
}

} // namespace game

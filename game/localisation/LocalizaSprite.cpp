#include "game/localisation/LocalizaSprite.hpp"

#include "engine/core/Log.hpp"
#include "game/localisation/CurrentLanguage.hpp"

namespace game {

void LocalizaSprite::SetImage() {
    myImg = GetComponent<engine::SpriteRenderer>();
    if (!myImg) return;
    const int index = static_cast<int>(SavedLanguage());
    if (index < 0 || index >= static_cast<int>(sprites.size())) {
        engine::Log::Error(name() + ": no picture for language index " + std::to_string(index) + " (" +
                           std::to_string(sprites.size()) + " set); the picture is left as it is.");
        return;
    }
    myImg->sprite = sprites[static_cast<std::size_t>(index)];
}

} // namespace game

/*
 * Looks up the sprite renderer afresh on each call; without one or a matching picture nothing
 * changes.
 */
#include "game/localisation/LocalizaSprite.hpp"

#include "game/localisation/CurrentLanguage.hpp"

namespace game {

void LocalizaSprite::SetImage() {
    myImg = GetComponent<engine::SpriteRenderer>();
    if (!myImg) return;
    if (const auto* picture = PictureForSavedLanguage(name(), sprites)) myImg->sprite = *picture;
}

} // namespace game

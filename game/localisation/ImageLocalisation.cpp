/*
 * Looks up the UI image afresh on each call; without an image or a matching picture nothing
 * changes.
 */
#include "game/localisation/ImageLocalisation.hpp"

#include "game/localisation/CurrentLanguage.hpp"

namespace game {

void ImageLocalisation::SetImage() {
    myImg = GetComponent<engine::Image>();
    if (!myImg) return;
    if (const auto* picture = PictureForSavedLanguage(name(), sprites)) myImg->sprite = *picture;
}

} // namespace game

#pragma once

#include "engine/core/Object.hpp"
#include "engine/core/Sprite.hpp"

#include <string>
#include <vector>

namespace game {

/// The language index saved under "myLanguage". Only the first three have texts.
enum class CurrentLanguage : int {
    English = 0,
    Arabic = 1,
    Portuguese = 2,
    Japanees = 3,
    Spanish = 4,
    French = 5,
    Russian = 6,
    Turkish = 7,
    Italian = 8,
    Indonesian = 9,
};

/// The value's name ("Arabic"); a value with no name is written as its number ("12").
std::string ToString(CurrentLanguage language);

/// The saved language index ("myLanguage", default 0), as it is stored.
CurrentLanguage SavedLanguage();

/// The picture of `pictures` for the saved language, or null (with an error line naming
/// `owner`) when the list has none for it.
const engine::Ref<engine::Sprite>* PictureForSavedLanguage(const std::string& owner,
                                                           const std::vector<engine::Ref<engine::Sprite>>& pictures);

} // namespace game

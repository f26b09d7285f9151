/*
 * Reads the saved language index and turns it into a name for log lines or a picture from a
 * caller's list. The stored number is not checked on reading, so ToString and
 * PictureForSavedLanguage test its range themselves.
 */
#include "game/localisation/CurrentLanguage.hpp"

#include "engine/core/Log.hpp"

#include "engine/platform/Prefs.hpp"
#include "game/core/SharedPref.hpp"

#include <array>
#include <string_view>

namespace game {

std::string ToString(CurrentLanguage language) {
    // The order must match the enum's values, since the value is the array index.
    static constexpr std::array<std::string_view, 10> names = {
        "English", "Arabic", "Portuguese", "Japanees", "Spanish", "French", "Russian", "Turkish", "Italian",
        "Indonesian"};
    const int value = static_cast<int>(language);
    if (value >= 0 && value < static_cast<int>(names.size())) return std::string(names[static_cast<std::size_t>(value)]);
    return std::to_string(value);
}

CurrentLanguage SavedLanguage() {
    return static_cast<CurrentLanguage>(engine::Prefs::GetInt(SharedPref::myLanguage, 0));
}

const engine::Ref<engine::Sprite>* PictureForSavedLanguage(const std::string& owner,
                                                           const std::vector<engine::Ref<engine::Sprite>>& pictures) {
    const int index = static_cast<int>(SavedLanguage());
    if (index < 0 || index >= static_cast<int>(pictures.size())) {
        engine::Log::Error(owner + ": no picture for language index " + std::to_string(index) + " (" +
                           std::to_string(pictures.size()) + " set); the picture is left as it is.");
        return nullptr;
    }
    // Points into the caller's vector, so it is valid only until that vector changes.
    return &pictures[static_cast<std::size_t>(index)];
}

} // namespace game

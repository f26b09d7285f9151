#include "game/localisation/CurrentLanguage.hpp"

#include "engine/platform/Prefs.hpp"
#include "game/core/SharedPref.hpp"

#include <array>
#include <string_view>

namespace game {

std::string ToString(CurrentLanguage language) {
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

} // namespace game

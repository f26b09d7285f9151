#pragma once

namespace game {

/// Experience and store level. For now only the names of its saved keys.
struct XPManager {
    static constexpr const char* XPKey = "PlayerXP";
    static constexpr const char* LevelKey = "PlayerLevel";
};

} // namespace game

#pragma once

#include "game/core/Singleton.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

/// Experience and store level: grows with every sale, saved after every gain, shown on the HUD.
class XPManager : public Singleton<XPManager> {
public:
    engine::Ref<engine::Image> progressBar; ///< fill 0..1: progress within the current level
    engine::Ref<engine::Text> progressText; ///< level caption in the chosen language; may be absent
    engine::Ref<engine::Text> xpTxt;        ///< XP caption; may be absent
    std::vector<std::int32_t> XPThresholds; ///< XP at which level k starts, ascending
    std::vector<std::int32_t> StoreLevels;  ///< only its count is used: levels at or above it show as maxed
    std::int32_t currentXP = 0;
    std::int32_t currentLevel = 0;          ///< 0 for the first level
    static constexpr const char* XPKey = "PlayerXP";
    static constexpr const char* LevelKey = "PlayerLevel";
    bool test = false; ///< editor-time switch; no effect at run time

    FIELDS(progressBar, progressText, xpTxt, XPThresholds, StoreLevels, currentXP, currentLevel, test)

    /// Reads "PlayerXP" and "PlayerLevel" when present, then refreshes the HUD.
    void Start() override;

    /// Adds `xp`, then recomputes the level, refreshes the HUD and saves (flushed), in that order.
    void GainXP(int xp);
    /// currentLevel = the last index whose threshold currentXP has reached, scanning from the first.
    void RecomputeLevel();
    /// Fills the progress bar and the two captions.
    void RefreshHUD();
    /// Stores "PlayerXP" and "PlayerLevel" and flushes the store.
    void Save();
};

} // namespace game

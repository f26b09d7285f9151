#include "game/progression/XPManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/SheetText.hpp"

#include <optional>
#include <string>

namespace game {

namespace {

std::string WithNumber(std::string_view pattern, long long value) {
    std::string text(pattern);
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(value));
    return text;
}

/// The level caption in the chosen language; null for an unknown language (caption left alone).
std::optional<std::string> LevelCaption(bool maxed, int level) {
    switch (engine::Prefs::GetInt(SharedPref::myLanguage, 0)) {
    case 0: return WithNumber(maxed ? "Store Level Maxed {0}" : "Store Level {0}", level);
    case 1:
        return engine::ArabicShaper::Shape(
            WithNumber(maxed ? "مستوى المتجر الحد الأقصى {0}" : "مستوى المتجر {0}", level));
    case 2: return WithNumber(maxed ? "Nível máximo da loja {0}" : "Nível da loja {0}", level);
    default: return std::nullopt;
    }
}

} // namespace

void XPManager::Start() {
    if (engine::Prefs::HasKey(XPKey)) currentXP = engine::Prefs::GetInt(XPKey);
    if (engine::Prefs::HasKey(LevelKey)) currentLevel = engine::Prefs::GetInt(LevelKey);
    RefreshHUD();
}

void XPManager::GainXP(int xp) {
    // An edited save can put the XP next to the int limit; it stops there.
    currentXP = engine::math::SaturatingAdd(currentXP, xp);
    RecomputeLevel();
    RefreshHUD();
    Save();
}

void XPManager::RecomputeLevel() {
    for (std::size_t k = 0; k < XPThresholds.size(); ++k) {
        if (currentXP < XPThresholds[k]) break;
        currentLevel = static_cast<std::int32_t>(k);
        if (engine::Prefs::GetInt(LevelKey, 0) < currentLevel) engine::Log::Info("When the hell does code comes here");
    }
}

void XPManager::RefreshHUD() {
    // A level counts as maxed past the store levels, and also when the table has no
    // next threshold to measure progress against.
    const auto level = static_cast<std::size_t>(std::max(currentLevel, 0));
    const bool maxed = currentLevel < 0 || level >= StoreLevels.size() || level + 1 >= XPThresholds.size();
    float fill = 1.0f;
    if (!maxed) {
        // In 64 bits: XP and thresholds from a save can be far apart.
        const std::int64_t span = std::int64_t{XPThresholds[level + 1]} - XPThresholds[level];
        const std::int64_t into = std::int64_t{currentXP} - XPThresholds[level];
        // Equal thresholds would divide by zero: such a level counts as full.
        fill = span > 0 ? static_cast<float>(into) / static_cast<float>(span) : 1.0f;
    }
    if (auto* bar = progressBar.get()) bar->SetFillAmount(fill);
    if (auto* caption = progressText.get())
        if (auto text = LevelCaption(maxed, currentLevel)) caption->text = *text;
    if (auto* xp = xpTxt.get()) {
        xp->text = maxed ? SheetText::Show("{0} XP", {std::to_string(currentXP)})
                         : SheetText::Show("{0} / {1} points",
                                           {std::to_string(currentXP), std::to_string(XPThresholds[level + 1])});
    }
}

void XPManager::Save() {
    engine::Prefs::SetInt(XPKey, currentXP);
    engine::Prefs::SetInt(LevelKey, currentLevel);
    engine::Prefs::Save();
}

} // namespace game

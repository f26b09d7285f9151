#pragma once

#include "game/core/Singleton.hpp"

#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class Text;
} // namespace engine

namespace game {

/// The instruction banner: a short hint while the player looks at something usable.
class InstructionHandler : public Singleton<InstructionHandler> {
public:
    engine::Ref<engine::CanvasGroup> cG; ///< the banner's canvas group
    engine::Ref<engine::Text> txt;       ///< the banner's text
    std::vector<std::string> texts;      ///< not used by any operation

    FIELDS(cG, txt, texts)

    /// Shows the translation of `ins` (an English sentence used as key) and restarts the appearing of
    /// the banner (the object of `cG`, which need not be this component's own).
    void ShowInstruction(const std::string& ins);
    /// Hides the banner (alpha 0); the object stays active.
    void HideInstruction();
};

} // namespace game

#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"

#include <cstdint>
#include <string>

namespace engine {

/// Text placed in the world at its object's transform (price tags, the counter's total, the
/// storefront name, the delivery display). It reads correctly for a viewer looking along the
/// transform's forward (+Z) axis, laid out in the transform's X-Y plane around its position per
/// `alignment`.
class WorldText : public Component {
public:
    std::string text;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float fontSize = 0.2f; ///< world units per line
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float maxWidth = 0.0f; ///< world units; wraps beyond it when positive
    bool rightToLeft = false;
    FIELDS(text, color, fontSize, alignment, maxWidth, rightToLeft)

    /// Goes up whenever a text is enabled or disabled, so a list kept in scene order (the
    /// order overlapping texts blend in) is gathered again only then.
    static std::uint64_t version();

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine

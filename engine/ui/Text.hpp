#pragma once

#include "engine/ui/Graphic.hpp"

#include <string>

namespace engine {

/// Where text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

/// A text label on a canvas. `text` is UTF-8 in display order: Arabic arrives already shaped
/// by the game; `rightToLeft` only tells the renderer to lay lines out from the right.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 32; ///< canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool rightToLeft = false;
    /// Drawn smaller (down to 40% of `fontSize`) when the text would not fit its rectangle
    /// otherwise, so a longer translation stays inside its button.
    bool shrinkToFit = true;
    /// A dark edge drawn around the glyphs when its alpha is above 0, so the text reads over any
    /// background (white walls included).
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    FIELDS(color, raycastTarget, text, fontSize, alignment, horizontalOverflow, verticalOverflow, lineSpacing,
           rightToLeft, shrinkToFit, outlineColor)
};

} // namespace engine

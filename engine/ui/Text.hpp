#pragma once

#include "engine/ui/Graphic.hpp"

#include <string>

namespace engine {

/// Where text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

/// The same place seen in a mirror: left and right swap, the middle stays.
TextAnchor MirroredAnchor(TextAnchor anchor);

/// A text label on a canvas. `text` is UTF-8 in display order: Arabic arrives already shaped
/// by the game, and a line holding right-to-left letters wraps from its right end (its first
/// words are read there); `rightToLeft` wraps every line that way. `alignment` is written for a
/// left-to-right screen: a label whose rectangle lays out right to left shows it mirrored.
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

    /// Where the text sits as drawn: `alignment`, mirrored in a right-to-left layout.
    TextAnchor ShownAlignment() const;
};

} // namespace engine

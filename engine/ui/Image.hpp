#pragma once

#include "engine/core/Sprite.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

/// A sprite (or a plain rectangle of its colour when it has none), optionally filled partly.
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Ref<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;
    bool ellipse = false; ///< drawn as the ellipse inside its rectangle (simple images only)
    FIELDS(color, raycastTarget, sprite, type, fillMethod, preserveAspect, fillAmount_, ellipse)

    /// Fraction shown when filled, kept within 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    /// The part of `r` (its screen rectangle) a horizontal or vertical fill shows: from the
    /// bottom, or from the side its lines start on (the right in a right-to-left layout).
    Rect FilledPart(Rect r) const;

private:
    float fillAmount_ = 1.0f;
};

} // namespace engine

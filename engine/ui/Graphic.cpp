#include "engine/ui/Graphic.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

TextAnchor MirroredAnchor(TextAnchor anchor) {
    const int value = static_cast<int>(anchor);
    const int column = value % 3;
    return static_cast<TextAnchor>(value - column + (2 - column));
}

TextAnchor Text::ShownAlignment() const {
    const RectTransform* rect = rectTransform();
    return rect && rect->RightToLeft() ? MirroredAnchor(alignment) : alignment;
}

void Image::SetFillAmount(float amount) {
    // Clamping would let NaN through, so the previous fill is kept.
    if (std::isnan(amount)) return;
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

Rect Image::FilledPart(Rect r) const {
    if (type != Type::Filled || fillMethod == FillMethod::Radial360) return r;
    if (fillMethod == FillMethod::Vertical) {
        r.height *= fillAmount_;
        return r;
    }
    const float full = r.width;
    r.width *= fillAmount_;
    if (const RectTransform* rect = rectTransform(); rect && rect->RightToLeft()) r.x += full - r.width;
    return r;
}

} // namespace engine

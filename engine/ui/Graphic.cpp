/*
 * Holds the small out-of-line parts of the drawable widgets: finding the layout rectangle and
 * limiting an image's fill.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Image::SetFillAmount(float amount) {
    // Clamping would let NaN through, so the previous fill is kept.
    if (std::isnan(amount)) return;
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

} // namespace engine

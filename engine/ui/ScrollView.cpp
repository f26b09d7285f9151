#include "engine/ui/ScrollView.hpp"

#include <algorithm>

namespace engine {

const RectTransform* ScrollView::View() const {
    if (const RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

Vector2 ScrollView::normalizedPosition() const {
    const RectTransform* view = View();
    const RectTransform* inner = content.get();
    if (!view || !inner) return {0.0f, 0.0f};
    const Rect v = view->ScreenRect(), c = inner->ScreenRect();
    Vector2 result{0.0f, 1.0f}; // content that fits shows its top-left
    const float spareX = c.width - v.width, spareY = c.height - v.height;
    // Content 300 wide in a view 100 wide has 200 to spare; with its left edge 50 left of the
    // view's, x is 50 / 200 = 0.25.
    if (spareX > 0.0f) result.x = std::clamp((v.x - c.x) / spareX, 0.0f, 1.0f);
    if (spareY > 0.0f) result.y = std::clamp((v.y - c.y) / spareY, 0.0f, 1.0f);
    return result;
}

bool ScrollView::MoveContent(Vector2 pixels, bool xAxis, bool yAxis) {
    RectTransform* inner = content.get();
    const RectTransform* view = View();
    if (!inner || !view) return false;
    const Rect v = view->ScreenRect(), c = inner->ScreenRect();
    Vector2 move{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? xAxis : yAxis)) continue;
        const float vMin = v.min()[axis], vMax = v.max()[axis];
        const float cMin = c.min()[axis], cSize = c.size()[axis];
        float target = cMin + pixels[axis];
        const bool mirrored = axis == 0 && inner->RightToLeft();
        if (cSize <= vMax - vMin) {
            target = axis == 0 && !mirrored ? vMin : vMax - cSize; // fits: top and start aligned
        } else {
            target = std::clamp(target, vMax - cSize, vMin);
        }
        move[axis] = target - cMin;
    }
    if (move == Vector2{0.0f}) return false;
    const Vector2 perUnit = inner->UnitsToPixels();
    // Mirrored content moves the other way for the same change of its position.
    if (inner->RightToLeft()) move.x = -move.x;
    if (perUnit.x != 0.0f) inner->anchoredPosition.x += move.x / perUnit.x;
    if (perUnit.y != 0.0f) inner->anchoredPosition.y += move.y / perUnit.y;
    return true;
}

void ScrollView::ScrollBy(Vector2 pixels) {
    if (MoveContent(pixels, horizontal, vertical)) onValueChanged.Invoke(normalizedPosition());
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
    const RectTransform* view = View();
    const RectTransform* inner = content.get();
    if (!view || !inner) return;
    const Rect v = view->ScreenRect(), c = inner->ScreenRect();
    position = glm::clamp(position, Vector2{0.0f}, Vector2{1.0f});
    // Wanted content minimum: view minimum minus the fraction of the spare length.
    const Vector2 spare = glm::max(c.size() - v.size(), Vector2{0.0f});
    const Vector2 wanted = v.min() - position * spare;
    // Both axes are passed as enabled, so code can also position an axis the player cannot scroll.
    if (MoveContent(wanted - c.min(), true, true)) onValueChanged.Invoke(normalizedPosition());
}

void ScrollView::OnDrag(PointerEventData& eventData) {
    if (isActiveAndEnabled()) ScrollBy(eventData.delta);
}

void ScrollView::OnScroll(PointerEventData& eventData) {
    const RectTransform* inner = content.get();
    if (!isActiveAndEnabled() || !inner) return;
    Vector2 notches = eventData.scrollDelta;
    // This sign flip cancels the one below: a notch of y = 1 becomes x = -1, then +120 units at
    // the default step.
    if (horizontal && !vertical && notches.x == 0.0f) notches.x = -notches.y;
    // Turning the wheel away shows what is above or to the left: the content moves down or right.
    const Vector2 units = Vector2(-notches.x, -notches.y) * wheelStep;
    ScrollBy(units * inner->UnitsToPixels());
}

} // namespace engine

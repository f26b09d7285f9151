#pragma once

#include "engine/core/GameObject.hpp"

#include <array>

namespace engine {

class Canvas;

/// An axis-aligned rectangle: position of its bottom-left corner and its size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Edges included.
    bool Contains(Vector2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    static Rect MinMax(Vector2 a, Vector2 b) {
        const Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// Which way a rectangle lays out: as its parent does (from its canvas at the top), or fixed.
enum class LayoutDirection { Inherit, LeftToRight, RightToLeft };

/// The layout rectangle of a UI object, relative to its parent's rectangle. Anchors are
/// fractions of the parent's rectangle (min = max: a point, apart: stretch); the pivot is the
/// fraction of this rectangle that sits at the anchor reference point moved by
/// anchoredPosition; sizeDelta is the size beyond the anchors' span. Units are canvas units
/// (screen pixels divided by the canvas's scale factor). The object's local scale (x, y)
/// scales it about its pivot; rotation is not used by layout.
///
/// The fields are always written for a left-to-right screen. A rectangle that lays out right to
/// left is placed as their mirror image across its parent's vertical middle (anchors and pivot
/// x taken from the other side, anchoredPosition.x negated), and so is everything under it that
/// inherits the direction: a whole panel comes out mirrored, its text aligned from the other side.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};
    /// Fixed for a part that keeps its sides in a mirrored screen (on-screen thumb controls, a
    /// keypad): it and what it holds lay out as written.
    LayoutDirection layoutDirection = LayoutDirection::Inherit;
    FIELDS(anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, layoutDirection)

    /// This rectangle in its own units, relative to its pivot (x = -pivot.x * width).
    Rect rect() const;
    /// This rectangle in screen pixels (bottom-left origin), local scales applied. For a
    /// world-space canvas, in that canvas's units.
    Rect ScreenRect() const;
    /// Corners bottom-left, top-left, top-right, bottom-right: screen pixels (z = 0) on a
    /// screen canvas, world positions on a world-space canvas.
    void GetWorldCorners(std::array<Vector3, 4>& corners) const;
    /// Screen pixels per unit of anchoredPosition and sizeDelta (canvas scale times the scales above).
    Vector2 UnitsToPixels() const;
    /// True when this rectangle is placed mirrored and lays out what it holds right to left: its
    /// own fixed direction, else its parent's, else its canvas's.
    bool RightToLeft() const;

    /// The RectTransform of the parent object, or null.
    RectTransform* parentRect() const;
    /// The canvas this rectangle lays out in (the nearest root canvas above), or null.
    Canvas* canvas() const;

    /// Stretches over the whole parent rectangle.
    void StretchToParent();
    /// Sets the size along both axes keeping the anchors (sizeDelta adjusted for a stretched span).
    void SetSizeWithCurrentAnchors(Vector2 size);
};

} // namespace engine

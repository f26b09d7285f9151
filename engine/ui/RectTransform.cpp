#include "engine/ui/RectTransform.hpp"

#include "engine/ui/Canvas.hpp"

namespace engine {

namespace {

/// Maps a point of a node's layout space to canvas units: origin + scale * p.
struct Frame {
    Vector2 origin{0.0f};
    Vector2 scale{1.0f};
    Vector2 Apply(Vector2 p) const { return origin + scale * p; }
};

/// A rectangle in its parent's layout space, the frame of its own (children's) space and the
/// direction it lays out in.
struct Placement {
    Frame frame;
    Vector2 min{0.0f};
    Vector2 max{0.0f};
    bool rightToLeft = false;
};

bool Direction(LayoutDirection own, bool inherited) {
    return own == LayoutDirection::Inherit ? inherited : own == LayoutDirection::RightToLeft;
}

Canvas* OwnRootCanvas(const GameObject* object) {
    auto* canvas = object->GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

Placement Resolve(const RectTransform& rt) {
    if (Canvas* canvas = OwnRootCanvas(rt.gameObject())) {
        Placement root;
        root.rightToLeft = Direction(rt.layoutDirection, canvas->rightToLeft);
        if (canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) {
            root.max = canvas->SizeInUnits();
        } else {
            root.min = -rt.pivot * rt.sizeDelta;
            root.max = root.min + rt.sizeDelta;
        }
        return root;
    }
    Placement parent;
    if (const RectTransform* up = rt.parentRect()) {
        parent = Resolve(*up);
    } else {
        // Not under a canvas: lay out against the screen at one pixel per unit.
        parent.max = Canvas::ScreenPixels();
    }
    Placement own;
    own.rightToLeft = Direction(rt.layoutDirection, parent.rightToLeft);
    // Right to left: the same fields, read from the parent's other side.
    Vector2 anchorMin = rt.anchorMin, anchorMax = rt.anchorMax, pivot = rt.pivot, position = rt.anchoredPosition;
    if (own.rightToLeft) {
        anchorMin.x = 1.0f - rt.anchorMax.x;
        anchorMax.x = 1.0f - rt.anchorMin.x;
        pivot.x = 1.0f - rt.pivot.x;
        position.x = -position.x;
    }
    const Vector2 parentSize = parent.max - parent.min;
    const Vector2 anchorLo = parent.min + anchorMin * parentSize;
    const Vector2 anchorHi = parent.min + anchorMax * parentSize;
    const Vector2 size = (anchorHi - anchorLo) + rt.sizeDelta;
    const Vector2 pivotAt = anchorLo + (anchorHi - anchorLo) * pivot + position;

    own.min = pivotAt - pivot * size;
    own.max = own.min + size;
    const Vector3 s3 = rt.transform()->localScale();
    const Vector2 s{s3.x, s3.y};
    // Children are scaled about this rectangle's pivot.
    own.frame.scale = parent.frame.scale * s;
    own.frame.origin = parent.frame.origin + parent.frame.scale * (pivotAt - s * pivotAt);
    return own;
}

} // namespace

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform()->parent();
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    for (const Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = OwnRootCanvas(t->gameObject())) return c;
    return nullptr;
}

Rect RectTransform::rect() const {
    const Placement p = Resolve(*this);
    const Vector2 size = p.max - p.min;
    const float pivotX = p.rightToLeft ? 1.0f - pivot.x : pivot.x;
    return {-pivotX * size.x, -pivot.y * size.y, size.x, size.y};
}

bool RectTransform::RightToLeft() const { return Resolve(*this).rightToLeft; }

Rect RectTransform::ScreenRect() const {
    const Placement p = Resolve(*this);
    // The rectangle lives in its parent's space; its own frame scales about its pivot, so map
    // its corners through its own frame (the pivot stays put).
    const Rect units = Rect::MinMax(p.frame.Apply(p.min), p.frame.Apply(p.max));
    const Canvas* c = canvas();
    const float factor = c ? c->EffectiveScaleFactor() : 1.0f;
    return {units.x * factor, units.y * factor, units.width * factor, units.height * factor};
}

Vector2 RectTransform::UnitsToPixels() const {
    Vector2 scale{1.0f};
    if (const RectTransform* up = parentRect()) scale = Resolve(*up).frame.scale;
    const Canvas* c = canvas();
    return scale * (c ? c->EffectiveScaleFactor() : 1.0f);
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
    const Rect r = ScreenRect();
    const Vector2 lo = r.min(), hi = r.max();
    const Vector2 points[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    const Canvas* c = canvas();
    if (c && c->renderMode == Canvas::RenderMode::WorldSpace) {
        for (int i = 0; i < 4; ++i)
            corners[i] = c->transform()->TransformPoint(Vector3(points[i] * c->worldUnitsPerUnit, 0.0f));
        return;
    }
    for (int i = 0; i < 4; ++i) corners[i] = Vector3(points[i], 0.0f);
}

void RectTransform::StretchToParent() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

void RectTransform::SetSizeWithCurrentAnchors(Vector2 size) {
    Vector2 parentSize{0.0f};
    if (const RectTransform* up = parentRect()) parentSize = up->rect().size();
    sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

} // namespace engine

#include "engine/render/CanvasGeometry.hpp"

#include "engine/core/Time.hpp"
#include "engine/render/FlatBatch.hpp"
#include "engine/render/Font.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace engine {

namespace {

/// Maps a point of a rectangle's own space (pixels on a screen canvas) to where it is drawn.
struct Placement {
    bool world = false;
    Rect rect;
    std::array<Vector3, 4> corners; // world canvases: bl, tl, tr, br
    Vector3 at(Vector2 p) const {
        if (!world) return Vector3(p, 0.0f);
        const float u = rect.width != 0.0f ? (p.x - rect.x) / rect.width : 0.0f;
        const float v = rect.height != 0.0f ? (p.y - rect.y) / rect.height : 0.0f;
        return corners[0] + (corners[3] - corners[0]) * u + (corners[1] - corners[0]) * v;
    }
};

void RectQuad(FlatBatch& batch, const Placement& pl, Rect r, Color c, Vector2 uvA, Vector2 uvC) {
    batch.Quad(pl.at(r.min()), pl.at({r.x + r.width, r.y}), pl.at(r.max()), pl.at({r.x, r.y + r.height}), uvA, uvC, c);
}

void EmitText(FlatBatch& batch, const Placement& pl, const std::string& str, Rect box, float sizePx, TextAnchor align,
              bool wrap, bool truncate, float spacing, bool rtl, Color color, TextLayoutResult* out = nullptr,
              bool shrinkToFit = true) {
    TextLayoutSettings st;
    st.shrinkToFit = shrinkToFit;
    st.size = sizePx;
    st.boxMin = box.min();
    st.boxSize = box.size();
    st.alignment = align;
    st.wrap = wrap;
    st.truncate = truncate;
    st.lineSpacing = spacing;
    st.rightToLeft = rtl;
    TextLayoutResult layout = LayoutText(batch.font(), str, st);
    for (const GlyphQuad& q : layout.quads) RectQuad(batch, pl, Rect::MinMax(q.min, q.max), color, q.uvMin, q.uvMax);
    if (out) *out = std::move(layout);
}

Color Tint(Graphic& g) {
    if (auto* s = g.GetComponentInParent<Selectable>(); s && s->targetGraphic.get() == &g) return s->TintColor();
    return Color(1.0f);
}

void EmitImage(FlatBatch& batch, const Placement& pl, Image& image, Color color) {
    const Rect r = image.rectTransform()->ScreenRect();
    if (image.sprite) color *= image.sprite->color;
    if (color.a <= 0.0f) return; // invisible (a look area, say): blending it would still shade every pixel
    const float fill = image.type == Image::Type::Filled ? image.fillAmount() : 1.0f;
    if (fill <= 0.0f) return;
    const Vector2 w = batch.font().WhiteUv();
    if (image.ellipse && image.type == Image::Type::Simple) {
        const Vector2 c = r.center();
        constexpr int Steps = 40;
        for (int i = 0; i < Steps; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / Steps;
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / Steps;
            const Vector3 p0 = pl.at(c);
            const Vector3 p1 = pl.at(c + Vector2(std::cos(a0) * r.width, std::sin(a0) * r.height) * 0.5f);
            const Vector3 p2 = pl.at(c + Vector2(std::cos(a1) * r.width, std::sin(a1) * r.height) * 0.5f);
            batch.SolidTriangle(p0, p1, p2, color);
        }
    } else if (image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Radial360 && fill < 1.0f) {
        // A pie from 12 o'clock, clockwise.
        const Vector2 c = r.center();
        const int steps = std::max(2, static_cast<int>(std::ceil(fill * 48.0f)));
        auto edge = [&](float a) {
            const Vector2 d(std::sin(a), std::cos(a));
            const float k = 1.0f / std::max(std::abs(d.x) / std::max(r.width * 0.5f, 1e-3f),
                                            std::abs(d.y) / std::max(r.height * 0.5f, 1e-3f));
            return c + d * k;
        };
        for (int i = 0; i < steps; ++i) {
            const float a0 = fill * 6.2831853f * static_cast<float>(i) / static_cast<float>(steps);
            const float a1 = fill * 6.2831853f * static_cast<float>(i + 1) / static_cast<float>(steps);
            const Vector3 p0 = pl.at(c), p1 = pl.at(edge(a0)), p2 = pl.at(edge(a1));
            batch.SolidTriangle(p0, p2, p1, color);
        }
    } else {
        const Rect shown = image.FilledPart(r);
        RectQuad(batch, pl, shown, color, w, w);
    }
    if (image.sprite && !image.sprite->label.empty()) {
        const Color ink = (color.r * 0.3f + color.g * 0.59f + color.b * 0.11f) > 0.6f ? Color(0.1f, 0.1f, 0.12f, color.a)
                                                                                       : Color(1.0f, 1.0f, 1.0f, color.a);
        // Inset a little so a shrunk label keeps a margin to the picture's edge.
        const Rect inset{r.x + r.width * 0.06f, r.y, r.width * 0.88f, r.height};
        EmitText(batch, pl, image.sprite->label, inset, std::min(r.width, r.height) * 0.55f, TextAnchor::MiddleCenter,
                 false, false, 1.0f, false, ink);
    }
}

} // namespace

void EmitCanvas(Canvas& canvas, FlatBatch& batch, std::vector<ClipRun>* clips) {
    const bool world = canvas.renderMode == Canvas::RenderMode::WorldSpace;
    canvas.ForEachGraphic([&](Graphic& g, const GroupState& state) {
        RectTransform* rt = g.rectTransform();
        if (!rt || state.alpha <= 0.0f) return;
        Placement pl;
        pl.world = world;
        if (world) {
            pl.rect = canvas.GetComponent<RectTransform>() ? canvas.GetComponent<RectTransform>()->ScreenRect() : Rect{};
            if (auto* crt = canvas.GetComponent<RectTransform>()) crt->GetWorldCorners(pl.corners);
        }
        std::optional<Rect> clip;
        if (!world)
            for (Transform* t = g.transform(); t; t = t->parent())
                if (t->gameObject()->GetComponent<RectMask>())
                    if (auto* mrt = t->gameObject()->GetComponent<RectTransform>()) {
                        clip = mrt->ScreenRect();
                        break;
                    }
        if (clips && (clips->empty() || clips->back().scissor != clip)) clips->push_back({batch.size(), clip});
        Color color = g.color * Tint(g);
        color.a *= state.alpha;
        if (color.a <= 0.0f) return;
        if (auto* image = dynamic_cast<Image*>(&g)) {
            EmitImage(batch, pl, *image, color);
        } else if (auto* text = dynamic_cast<Text*>(&g)) {
            const float px = static_cast<float>(text->fontSize) * rt->UnitsToPixels().y;
            const TextAnchor shown = text->ShownAlignment();
            if (text->outlineColor.a > 0.0f) {
                // Four copies offset diagonally, under the text, make an edge all round it.
                Color edge = text->outlineColor;
                edge.a *= color.a;
                const float d = std::max(1.0f, px * 0.05f);
                for (const Vector2 offset : {Vector2(d, -d), Vector2(-d, -d), Vector2(d, d), Vector2(-d, d)}) {
                    Rect box = rt->ScreenRect();
                    box.x += offset.x;
                    box.y += offset.y;
                    EmitText(batch, pl, text->text, box, px, shown,
                             text->horizontalOverflow == HorizontalWrapMode::Wrap,
                             text->verticalOverflow == VerticalWrapMode::Truncate, text->lineSpacing,
                             text->rightToLeft, edge, nullptr, text->shrinkToFit);
                }
            }
            TextLayoutResult layout;
            EmitText(batch, pl, text->text, rt->ScreenRect(), px, shown,
                     text->horizontalOverflow == HorizontalWrapMode::Wrap,
                     text->verticalOverflow == VerticalWrapMode::Truncate, text->lineSpacing, text->rightToLeft, color,
                     &layout, text->shrinkToFit);
            if (auto* field = text->GetComponentInParent<InputField>();
                field && field->textComponent.get() == text && field->isFocused() &&
                std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.5) {
                const Vector2 w = batch.font().WhiteUv();
                const float width = std::max(1.0f, px * 0.08f);
                RectQuad(batch, pl, Rect{layout.caret.x, layout.caret.y, width, layout.caretHeight}, color, w, w);
            }
        }
    });
}

} // namespace engine

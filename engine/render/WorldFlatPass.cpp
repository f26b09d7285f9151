#include "engine/render/WorldFlatPass.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/CanvasGeometry.hpp"
#include "engine/render/FlatBatch.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/render/SceneGathering.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/WorldText.hpp"

#include <algorithm>

namespace engine {

void WorldFlatPass::Draw(const Camera& camera, const Matrix4& viewProj, const WorldLists& lists) {
    const std::uint32_t mask = camera.cullingMask;
    const Vector3 eye = camera.transform()->position();
    batch_.clear();
    const Vector3 right = camera.transform()->right(), up = camera.transform()->up();
    for (ParticleEffect* fx : ParticleEffect::all()) {
        if (!InMask(mask, fx->gameObject()->layer)) continue;
        for (const auto& p : fx->particles()) {
            Color c = p.color;
            c.a *= ParticleEffect::FadeAlpha(p);
            const Vector3 r = right * p.size * 0.5f, u = up * p.size * 0.5f;
            batch_.SolidQuad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, c);
        }
    }
    const double now = Time::time();
    for (TrailRenderer* trail : TrailRenderer::all()) {
        if (!InMask(mask, trail->gameObject()->layer)) continue;
        const auto& pts = trail->points();
        for (std::size_t i = 1; i < pts.size(); ++i) {
            const Vector3 a = pts[i - 1].position, b = pts[i].position;
            Vector3 side = glm::cross(b - a, eye - b);
            if (glm::length(side) < 1e-6f) continue;
            side = glm::normalize(side) * trail->width * 0.5f;
            Color c = trail->color;
            c.a *= std::clamp(1.0f - static_cast<float>(now - pts[i].bornSec) / std::max(trail->timeSec, 1e-3f), 0.0f, 1.0f);
            batch_.SolidQuad(a - side, b - side, b + side, a + side, c);
        }
    }
    for (WorldText* text : lists.texts())
        if (InMask(mask, text->gameObject()->layer)) EmitWorldText(*text);
    for (Canvas* canvas : lists.canvases())
        if (InMask(mask, canvas->gameObject()->layer)) EmitCanvas(*canvas, batch_, nullptr);

    gl_.SetAlphaBlending(true);
    gl_.SetDepthWrite(false);
    gl_.SetCulling(false);
    gl_.EnablePolygonOffset(-1.0f, -1.0f);
    batch_.Draw(viewProj);
    gl_.DisablePolygonOffset();
    gl_.SetDepthWrite(true);
}

void WorldFlatPass::EmitWorldText(WorldText& text) {
    if (text.text.empty() || text.fontSize <= 0.0f) return;
    FontAtlas& font = batch_.font();
    TextLayoutSettings st;
    st.size = text.fontSize / std::max(font.LineHeight(1.0f), 1e-3f);
    st.alignment = text.alignment;
    st.wrap = text.maxWidth > 0.0f;
    st.boxSize = Vector2(std::max(text.maxWidth, 0.0f), 0.0f);
    st.boxMin = Vector2(-st.boxSize.x * 0.5f, 0.0f);
    st.rightToLeft = text.rightToLeft;
    const TextLayoutResult layout = LayoutText(font, text.text, st);
    const Matrix4& m = text.transform()->localToWorldMatrix();
    // Readable from the +Z side: layout x runs along the object's -X.
    auto at = [&](float x, float y) { return Vector3(m * Vector4(-x, y, 0.0f, 1.0f)); };
    for (const GlyphQuad& q : layout.quads)
        batch_.Quad(at(q.min.x, q.min.y), at(q.max.x, q.min.y), at(q.max.x, q.max.y), at(q.min.x, q.max.y), q.uvMin,
                    q.uvMax, text.color);
}

} // namespace engine

#include "engine/render/SceneGathering.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/WorldText.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

bool InMask(std::uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }

Frustum::Frustum(const Matrix4& m) {
    const Matrix4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (Vector4& p : planes) p /= glm::length(Vector3(p));
}

bool Frustum::Sees(Vector3 centre, float radius) const {
    for (const Vector4& p : planes)
        if (glm::dot(Vector3(p), centre) + p.w < -radius) return false;
    return true;
}

VisibleMeshes GatherMeshes(const Camera& camera, const Matrix4& viewProj, int windowHeight) {
    const Frustum frustum(viewProj);
    const Vector3 eye = camera.transform()->position();
    const std::uint32_t mask = camera.cullingMask;
    // Pixels of the window's height a unit at unit distance covers, for the far meshes.
    const float pixelsPerUnit = static_cast<float>(windowHeight) * 0.5f /
                                std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    VisibleMeshes seen;
    for (MeshRenderer* r : MeshRenderer::all()) {
        if (!r->mesh || !InMask(mask, r->gameObject()->layer)) continue;
        if (r->material.color.a <= 0.0f && r->material.transparent()) continue;
        const auto [lo, hi] = r->WorldBounds();
        const Vector3 centre = (lo + hi) * 0.5f;
        const float radius = glm::length(hi - lo) * 0.5f;
        if (!frustum.Sees(centre, radius)) continue;
        const float distance = glm::distance(centre, eye);
        const bool far = r->farMesh && radius * pixelsPerUnit < r->farBelowPixels * distance;
        (r->material.transparent() ? seen.transparent : seen.opaque).push_back({r, distance, far});
    }
    std::sort(seen.opaque.begin(), seen.opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    std::sort(seen.transparent.begin(), seen.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    return seen;
}

void WorldLists::Refresh() {
    if (WorldText::version() != textsVersion_ || Engine::Current() != textsEngine_) {
        textsVersion_ = WorldText::version();
        textsEngine_ = Engine::Current();
        texts_.clear();
        if (textsEngine_)
            textsEngine_->ForEachRoot([&](GameObject* root) {
                for (WorldText* t : root->GetComponentsInChildren<WorldText>())
                    if (t->isActiveAndEnabled()) texts_.push_back(t);
            });
    }
    canvases_.clear();
    for (Canvas* canvas : Canvas::AllInDrawOrder())
        if (canvas->renderMode == Canvas::RenderMode::WorldSpace) canvases_.push_back(canvas);
}

} // namespace engine

/*
 * Tracks enabled renderers and works out the space a mesh takes up in the world. WorldBounds asks
 * the virtual ShapeScale for a mesh-space scale, so a skinned renderer's blend weights change its
 * bounds too. The list from all() is live: enabling or disabling a renderer while iterating over
 * it can invalidate the iterators.
 */
#include "engine/render/MeshRenderer.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <limits>

namespace engine {

namespace {
std::vector<MeshRenderer*> g_renderers;
}

const std::vector<MeshRenderer*>& MeshRenderer::all() { return g_renderers; }

void MeshRenderer::OnEnable() {
    if (std::find(g_renderers.begin(), g_renderers.end(), this) == g_renderers.end()) g_renderers.push_back(this);
}

void MeshRenderer::OnDisable() { std::erase(g_renderers, this); }

std::pair<Vector3, Vector3> MeshRenderer::WorldBounds() const {
    if (!mesh) {
        const Vector3 p = transform()->position();
        return {p, p};
    }
    const Matrix4& m = transform()->localToWorldMatrix();
    const Vector3 scale = ShapeScale();
    // Inverted start values, so the first corner replaces both; lowest() is needed because min()
    // is the smallest positive float.
    Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick max or min for x, y and z: i = 5 is (max, min, max). All eight
        // are needed, since rotation can make any corner the extreme one.
        const Vector3 corner((i & 1) ? mesh->boundsMax().x : mesh->boundsMin().x,
                             (i & 2) ? mesh->boundsMax().y : mesh->boundsMin().y,
                             (i & 4) ? mesh->boundsMax().z : mesh->boundsMin().z);
        const Vector3 w = Vector3(m * Vector4(corner * scale, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {lo, hi};
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    // Checks weights_, not the shape count, because weights_ stays shorter until a weight is set.
    if (index < 0 || index >= static_cast<int>(weights_.size())) return 0.0f;
    return weights_[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) {
        Log::Warning("SkinnedMeshRenderer on " + name() + " has no blend shape " + std::to_string(index) +
                     "; add its scale to blendShapeScales first.");
        return;
    }
    if (weights_.size() < blendShapeScales.size()) weights_.resize(blendShapeScales.size(), 0.0f);
    weights_[static_cast<std::size_t>(index)] = std::clamp(weight, 0.0f, 100.0f);
}

Vector3 SkinnedMeshRenderer::ShapeScale() const {
    Vector3 scale(1.0f);
    for (std::size_t i = 0; i < blendShapeScales.size() && i < weights_.size(); ++i)
        scale += (blendShapeScales[i] - Vector3(1.0f)) * (weights_[i] / 100.0f);
    return scale;
}

} // namespace engine

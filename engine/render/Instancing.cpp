#include "engine/render/Instancing.hpp"

#include <cstring>

namespace engine {

void InstanceValues(const MeshRenderer& r, Color color, float* out) {
    const Matrix4& model = r.transform()->localToWorldMatrix();
    const Vector3 shape = r.ShapeScale();
    const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model) * glm::mat3(glm::scale(Matrix4(1.0f), shape))));
    std::memcpy(out, &model[0][0], 16 * sizeof(float));
    std::memcpy(out + 16, &normalMat[0][0], 9 * sizeof(float));
    std::memcpy(out + 25, &shape[0], 3 * sizeof(float));
    std::memcpy(out + 28, &color[0], 4 * sizeof(float));
}

bool SameDraw(const DrawItem& a, const DrawItem& b) {
    if (a.mesh() != b.mesh()) return false;
    const Material& m = a.renderer->material;
    const Material& n = b.renderer->material;
    if (m.emission != n.emission || m.mainTexture != n.mainTexture || m.unlit != n.unlit ||
        m.pulsing || n.pulsing || (m.mainTexture && m.textureScale != n.textureScale))
        return false;
    if (m.unlit) return true;
    return a.lights == b.lights;
}

const std::vector<InstanceGrouping::Draw>& InstanceGrouping::Group(const std::vector<DrawItem>& items, bool instancing) {
    sameMesh_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) sameMesh_[items[i].mesh().get()].push_back(i);
    std::vector<char> done(items.size(), 0);
    also_.clear();
    alsoEnds_.clear();
    draws_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (done[i]) continue;
        for (std::size_t j : sameMesh_[items[i].mesh().get()]) {
            if (!instancing || j <= i || done[j] || !SameDraw(items[i], items[j])) continue;
            done[j] = 1;
            also_.push_back(items[j].renderer);
        }
        draws_.push_back({i, {}});
        alsoEnds_.push_back(also_.size());
    }
    // The spans are taken once `also_` holds every draw's renderers.
    std::size_t begin = 0;
    for (std::size_t d = 0; d < draws_.size(); ++d) {
        draws_[d].also = std::span<MeshRenderer* const>(also_.data() + begin, alsoEnds_[d] - begin);
        begin = alsoEnds_[d];
    }
    return draws_;
}

} // namespace engine

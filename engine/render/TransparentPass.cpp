#include "engine/render/TransparentPass.hpp"

#include "engine/render/GlDevice.hpp"
#include "engine/render/MeshDrawing.hpp"

namespace engine {

void TransparentPass::Draw(const std::vector<DrawItem>& transparent) {
    gl_.SetAlphaBlending(true);
    gl_.SetDepthWrite(false);
    gl_.SetCulling(false);
    for (const DrawItem& item : transparent) meshes_.Draw(*item.renderer, std::nullopt, 0.0f, item.far);
}

} // namespace engine

#include "engine/render/OutlinePass.hpp"

#include "engine/render/GlDevice.hpp"
#include "engine/render/MeshDrawing.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/SceneGathering.hpp"

#include <algorithm>
#include <vector>

namespace engine {

void OutlinePass::Draw(std::uint32_t mask) {
    if (Outline::all().empty()) return;
    gl_.SetStencilTest(true);
    int ref = 0;
    for (Outline* outline : Outline::all()) {
        if (!InMask(mask, outline->gameObject()->layer)) continue;
        std::vector<MeshRenderer*> parts;
        for (MeshRenderer* r : outline->GetComponentsInChildren<MeshRenderer>())
            if (r->isActiveAndEnabled() && r->mesh) parts.push_back(r);
        if (parts.empty()) continue;
        if (++ref > 255) {
            gl_.ClearStencil();
            ref = 1;
        }
        // Mark the object's whole silhouette, then draw the grown shell outside it.
        gl_.StencilMark(ref);
        gl_.SetColorWrite(false);
        gl_.SetDepthWrite(false);
        gl_.SetDepthFunc(DepthFunc::Always);
        gl_.SetCulling(false);
        for (MeshRenderer* r : parts) meshes_.Draw(*r, Color(0.0f));
        gl_.StencilOutside(ref);
        gl_.SetColorWrite(true);
        gl_.SetDepthFunc(DepthFunc::LessEqual);
        for (MeshRenderer* r : parts) meshes_.Draw(*r, outline->outlineColor, std::max(outline->outlineWidth, 0.001f));
    }
    gl_.SetStencilTest(false);
    gl_.SetCulling(true);
    gl_.SetDepthWrite(true);
    gl_.SetDepthFunc(DepthFunc::LessEqual);
}

} // namespace engine

#include "engine/render/UiPass.hpp"

#include "engine/render/FlatBatch.hpp"
#include "engine/render/GlDevice.hpp"
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void UiPass::Draw(int width, int height) {
    batch_.clear();
    clips_.clear();
    for (Canvas* canvas : Canvas::AllInDrawOrder())
        if (canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) EmitCanvas(*canvas, batch_, &clips_);
    if (batch_.size() == 0) return;
    gl_.SetDepthTest(false);
    gl_.SetCulling(false);
    gl_.SetAlphaBlending(true);
    const Matrix4 ortho = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        const std::size_t end = i + 1 < clips_.size() ? clips_[i + 1].first : batch_.size();
        if (end <= clips_[i].first) continue;
        if (const auto& s = clips_[i].scissor)
            gl_.EnableScissor(static_cast<int>(std::floor(s->x)), static_cast<int>(std::floor(s->y)),
                              static_cast<int>(std::ceil(std::max(s->width, 0.0f))),
                              static_cast<int>(std::ceil(std::max(s->height, 0.0f))));
        else
            gl_.DisableScissor();
        batch_.Draw(ortho, clips_[i].first, end);
    }
    gl_.DisableScissor();
    batch_.clear();
}

} // namespace engine

#pragma once

#include "engine/render/CanvasGeometry.hpp"

#include <vector>

namespace engine {

class FlatBatch;
class GlDevice;

/// The screen-space canvases over everything, bottom-most first, at the window's own
/// resolution: one upload, one draw per change of clip.
class UiPass {
public:
    UiPass(GlDevice& gl, FlatBatch& batch) : gl_(gl), batch_(batch) {}
    void Draw(int width, int height);

private:
    GlDevice& gl_;
    FlatBatch& batch_;
    std::vector<ClipRun> clips_;
};

} // namespace engine

#pragma once

#include "engine/ui/RectTransform.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace engine {

class Canvas;
class FlatBatch;

/// A run of a screen canvas's triangles drawn under one clip (a RectMask's rectangle) or none.
struct ClipRun {
    std::size_t first = 0; ///< the run's first vertex in the batch
    std::optional<Rect> scissor;
};

/// Turns a canvas's graphics (images, texts with their edges, a focused field's caret) into
/// flat triangles, in draw order, faded by their canvas groups and tinted by their buttons. A
/// screen canvas is laid out in pixels, its runs under each clip appended to `clips`; a world
/// canvas is mapped onto its rectangle in the world, unclipped.
void EmitCanvas(Canvas& canvas, FlatBatch& batch, std::vector<ClipRun>* clips);

} // namespace engine

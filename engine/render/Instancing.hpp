#pragma once

#include "engine/render/SceneGathering.hpp"

#include <cstddef>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {

/// Writes a renderer's instance values (kInstanceFloats: model matrix, normal matrix, shape
/// scale, colour) to `out`.
void InstanceValues(const MeshRenderer& renderer, Color color, float* out);

/// Whether two opaque items can share one instanced draw: the same mesh drawn, the same
/// material look but for its colour (drawn per instance) and the same point lights reaching
/// them (their `lights` marked). So the crowd's faces, hands and shoes go in one call each.
bool SameDraw(const DrawItem& a, const DrawItem& b);

/// Splits opaque items into draws: each item in its turn, with the later items that share its
/// draw (depth testing makes the order inside the opaque pass invisible).
class InstanceGrouping {
public:
    struct Draw {
        std::size_t item;                   ///< the first item of the draw, by index
        std::span<MeshRenderer* const> also; ///< drawn with it in one instanced call
    };

    /// The draws of `items`, valid until the next call. Without `instancing` every item is
    /// drawn alone.
    const std::vector<Draw>& Group(const std::vector<DrawItem>& items, bool instancing);

private:
    /// Candidates come only from items drawing the same mesh, so a large scene stays linear.
    std::unordered_map<const Mesh*, std::vector<std::size_t>> sameMesh_;
    std::vector<MeshRenderer*> also_;
    std::vector<std::size_t> alsoEnds_;
    std::vector<Draw> draws_;
};

} // namespace engine

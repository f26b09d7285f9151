/*
 * Compares the near and far meshes of four item shapes at one size: the far mesh must exist, have
 * at most half the triangles and keep the bounds, while a box must give no far mesh.
 */
#include "game/scenes/Primitives.hpp"

#include "engine/render/Mesh.hpp"

#include <gtest/gtest.h>

namespace {

using game::ItemShape;
using game::scene::FarShapeMesh;
using game::scene::ShapeMesh;

TEST(Primitives, FarShapeMeshesAreSimplerWithTheSameBounds) {
    // Same bounds: the far mesh is culled and sized like the near one, so only detail changes.
    const engine::Vector3 size(0.12f, 0.3f, 0.12f);
    for (ItemShape shape : {ItemShape::RoundedBox, ItemShape::Cylinder, ItemShape::Sphere, ItemShape::Capsule}) {
        SCOPED_TRACE(static_cast<int>(shape));
        const auto near = ShapeMesh(shape, size);
        const auto far = FarShapeMesh(shape, size);
        // A failed ASSERT leaves the test here, before the lines below dereference a missing far
        // mesh.
        ASSERT_TRUE(far);
        EXPECT_LE(far->triangleCount() * 2, near->triangleCount()) << "at most half the triangles";
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(far->boundsMin()[axis], near->boundsMin()[axis], 0.02f);
            EXPECT_NEAR(far->boundsMax()[axis], near->boundsMax()[axis], 0.02f);
        }
    }
    EXPECT_FALSE(FarShapeMesh(ItemShape::Box, size)) << "a box has nothing to drop";
}

} // namespace

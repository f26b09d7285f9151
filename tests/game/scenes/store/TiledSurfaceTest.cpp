#include "engine/core/Engine.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/store/TiledSurface.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

/// Area of the triangles of `mesh` facing along `normal` (those that light and show that face).
float FacingArea(const Mesh& mesh, Vector3 normal, Vector3 offset = {}) {
    float area = 0.0f;
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        const Vector3 a = v[idx[t]].position + offset, b = v[idx[t + 1]].position + offset, c = v[idx[t + 2]].position + offset;
        const Vector3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, normal) > 0.0f) area += glm::length(n) * 0.5f;
    }
    return area;
}

// Floors, ceilings and walls: the tiled face is the box's face again, tile by tile, each tile
// facing into the room in the face's plane and all of them one shared mesh; the box keeps its
// other faces whole.
TEST(TiledSurface, CoversTheFaceWithEqualTilesAndKeepsTheRestOfTheBox) {
    struct Case {
        const char* name;
        Vector3 size, inward;
        int tiles;
    };
    const Case cases[] = {
        {"floor", {16.0f, 0.2f, 14.0f}, {0, 1, 0}, 16},
        {"ceiling", {16.4f, 0.1f, 14.2f}, {0, -1, 0}, 20},
        {"back wall", {16.4f, 3.2f, 0.2f}, {0, 0, -1}, 5},
        {"small", {1.0f, 0.1f, 1.0f}, {0, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        GameObject* block = game::scene::MakeBlock("Block", nullptr, c.size, Color(0.5f), {1.0f, 2.0f, 3.0f});
        const auto box = block->GetComponent<MeshRenderer>()->mesh;
        game::scene::TileFace(block, c.size, c.inward);

        const auto* renderer = block->GetComponent<MeshRenderer>();
        EXPECT_EQ(renderer->mesh->boundsMin(), box->boundsMin());
        EXPECT_EQ(renderer->mesh->boundsMax(), box->boundsMax());
        for (Vector3 other : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)})
            for (Vector3 n : {other, -other}) {
                if (n != c.inward) {
                    EXPECT_NEAR(FacingArea(*renderer->mesh, n), FacingArea(*box, n), 1e-3f);
                }
            }

        const float face = FacingArea(*box, c.inward);
        float covered = FacingArea(*renderer->mesh, c.inward); // the box's own border
        int tiles = 0;
        std::shared_ptr<const Mesh> shared;
        for (Transform* child : block->transform()->children()) {
            auto* tile = child->GetComponent<MeshRenderer>();
            ASSERT_TRUE(tile);
            ++tiles;
            if (!shared) shared = tile->mesh;
            EXPECT_EQ(tile->mesh, shared) << "one mesh for every tile";
            EXPECT_EQ(tile->material.color, renderer->material.color);
            const auto [lo, hi] = tile->WorldBounds();
            const auto [boxLo, boxHi] = renderer->WorldBounds();
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_GE(lo[axis], boxLo[axis] - 1e-4f);
                EXPECT_LE(hi[axis], boxHi[axis] + 1e-4f);
            }
            // In the face's plane.
            const float plane = glm::dot(c.inward, (boxLo + boxHi) * 0.5f) + glm::dot(glm::abs(c.inward), c.size) * 0.5f;
            EXPECT_NEAR(glm::dot(c.inward, lo), plane, 1e-4f);
            EXPECT_NEAR(glm::dot(c.inward, hi), plane, 1e-4f);
            covered += FacingArea(*tile->mesh, c.inward);
        }
        EXPECT_EQ(tiles, c.tiles);
        // Covered whole; the tiles reach a millimetre under each other and the border.
        EXPECT_GE(covered, face - 1e-3f);
        EXPECT_LE(covered, face * 1.01f);
    }
}

} // namespace

#include "engine/core/Engine.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/LightAssignment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

class LightPicking : public ::testing::Test {
protected:
    Engine engine;
    LightAssignment lights;

    void Lamp(const std::string& name, Vector3 at, float range = 8.0f) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* light = go->AddComponent<Light>();
        light->type = Light::Type::Point;
        light->range = range;
    }
    /// The lamps a pick names, per pixel and per corner, by where they stand.
    std::pair<std::vector<Vector3>, std::vector<Vector3>> Named(const LightPick& pick) const {
        std::pair<std::vector<Vector3>, std::vector<Vector3>> out;
        for (std::size_t i = 0; i < pick.indices.size(); ++i)
            (static_cast<int>(i) < pick.perPixel ? out.first : out.second)
                .push_back(Vector3(lights.points()[pick.indices[i]].positionRange));
        return out;
    }
};

// A flat 1 m box on the floor with lamps at several distances: the strongest two are worked out
// per pixel (on a curved mesh; a facetted one blends them too where it can), the others per
// corner while the mesh's edges are short beside their distance, per pixel when not; a lamp at the very end of its reach adds nothing and is left out, like one
// out of reach.
TEST_F(LightPicking, TheStrongestPerPixelTheSmoothOnesPerCornerTheNegligibleNone) {
    const Vector3 above(0, 1, 0), side(3, 3, 0), far(0, 3, 5), edgeOfReach(8.45f, 0.1f, 0), beyond(20, 0, 0);
    Lamp("Above", above);
    Lamp("Side", side);
    Lamp("Far", far);
    Lamp("Edge of reach", edgeOfReach);
    Lamp("Beyond", beyond);
    lights.Gather({0, 1.6f, -6});
    const Vector3 lo(-0.5f, 0.0f, -0.5f), hi(0.5f, 0.2f, 0.5f);

    struct Case {
        float longestEdge;
        bool facetted;
        std::vector<Vector3> perPixel, perCorner;
    };
    // "Above" is 0.8 m over the box, "Side" 3.8 m from it, "Far" 5.3 m.
    const Case cases[] = {
        {0.1f, false, {above, side}, {far}},   // a fine mesh: only the two strongest per pixel
        {2.0f, false, {above, side}, {far}},   // still short beside "Far"'s distance
        {5.0f, false, {above, side, far}, {}}, // too coarse to blend "Far" from its corners
        // A facetted mesh keeps per pixel only what it cannot blend.
        {0.1f, true, {}, {above, side, far}},
        {1.0f, true, {above}, {side, far}},
        {5.0f, true, {above, side, far}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("longest edge " + std::to_string(c.longestEdge) + (c.facetted ? ", facetted" : ""));
        LightPick pick;
        lights.Pick(lo, hi, c.longestEdge, pick, c.facetted);
        auto [perPixel, perCorner] = Named(pick);
        // Within each group in any order: compare as sets.
        auto byX = [](const Vector3& a, const Vector3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); };
        std::vector<Vector3> wantPixel = c.perPixel, wantCorner = c.perCorner;
        for (auto* v : {&perPixel, &perCorner, &wantPixel, &wantCorner}) std::sort(v->begin(), v->end(), byX);
        EXPECT_EQ(perPixel, wantPixel);
        EXPECT_EQ(perCorner, wantCorner);
    }
}

// Meshes lit alike must get equal picks (they share an instanced draw): each group is in the
// lights' own order, whatever their strengths.
TEST_F(LightPicking, MeshesLitAlikeGetEqualPicks) {
    Lamp("West", {-2, 2, 0});
    Lamp("East", {2, 2, 0});
    Lamp("North", {0, 2, 4});
    lights.Gather({0, 1.6f, -6});
    LightPick nearWest, nearEast;
    lights.Pick({-1.2f, 0, -0.1f}, {-1.0f, 0.2f, 0.1f}, 0.05f, nearWest);
    lights.Pick({1.0f, 0, -0.1f}, {1.2f, 0.2f, 0.1f}, 0.05f, nearEast);
    ASSERT_EQ(nearWest.perPixel, 2);
    EXPECT_EQ(nearWest, nearEast) << "the same two per pixel and the same one per corner";
    EXPECT_TRUE(std::is_sorted(nearWest.indices.begin(), nearWest.indices.begin() + nearWest.perPixel));
}

// However many lamps crowd round a coarse mesh, no more than the programs take are picked.
TEST_F(LightPicking, NoMoreThanTheProgramsTake) {
    for (int i = 0; i < kMaxPointLights + 4; ++i)
        Lamp("Lamp" + std::to_string(i), {static_cast<float>(i % 6) - 2.5f, 1.0f, static_cast<float>(i / 6) - 1.5f});
    lights.Gather({0, 1.6f, -6});
    LightPick pick;
    lights.Pick({-3, 0, -2}, {3, 0.2f, 2}, 10.0f, pick);
    EXPECT_EQ(pick.perPixel, kMaxPointLights);
    EXPECT_EQ(pick.perCorner(), 0);
}

} // namespace

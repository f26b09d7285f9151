#include "game/scenes/store/Street.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "game/scenes/Primitives.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace game::scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

const Color AsphaltColor{0.2f, 0.2f, 0.22f, 1.0f};
const Color KerbColor{0.62f, 0.62f, 0.6f, 1.0f};
const Color MarkingColor{0.92f, 0.92f, 0.88f, 1.0f};
const Color WindowColor{0.22f, 0.3f, 0.4f, 1.0f};
const Color FrameColor{0.85f, 0.85f, 0.82f, 1.0f};
const Color RailColor{0.25f, 0.27f, 0.3f, 1.0f};
const Color PavementColor{0.55f, 0.55f, 0.57f, 1.0f}; // as the store's own pavement

/// Collides with the player, draws nothing, and lets the aim and taps through.
void Barrier(const std::string& name, Transform* parent, Vector3 size, Vector3 centre) {
    GameObject* barrier = MakeNode(name, parent, centre);
    barrier->layer = IgnoreRaycastLayer;
    AddBoxCollider(barrier, size);
}

/// A building's front of `width` x `height` facing along `facing` (-1: towards -Z), its face
/// at z = `faceZ`, `depth` deep behind it; windows in rows, a shop window and a door at street level.
void Building(const std::string& name, Transform* parent, float centreX, float faceZ, float facing, float width,
              float height, float depth, Color wall, bool solid) {
    const float back = -facing; // from the face into the building
    GameObject* block = MakeBlock(name, parent, {width, height, depth}, wall,
                                  {centreX, height * 0.5f, faceZ + back * depth * 0.5f}, solid);
    Transform* t = block->transform();
    const float front = facing * (depth * 0.5f + 0.02f); // local z of the face, just proud of it
    // Upper floors: a window every 2.2 m, a floor every 3 m.
    const int columns = std::max(1, static_cast<int>(width / 2.2f));
    for (float y = 4.3f; y + 1.0f < height; y += 3.0f)
        for (int c = 0; c < columns; ++c) {
            const float x = -width * 0.5f + (static_cast<float>(c) + 0.5f) * width / static_cast<float>(columns);
            MakeBlock("Window", t, {1.1f, 1.4f, 0.04f}, WindowColor, {x, y - height * 0.5f, front}, false);
            MakeBlock("Sill", t, {1.3f, 0.08f, 0.1f}, FrameColor, {x, y - height * 0.5f - 0.74f, front}, false);
        }
    // Street level: a wide shop window and a door beside it.
    MakeBlock("Shop Window", t, {width * 0.55f, 1.8f, 0.04f}, WindowColor, {-width * 0.12f, 1.4f - height * 0.5f, front},
              false);
    MakeBlock("Door", t, {1.1f, 2.2f, 0.05f}, Tint(wall, -0.45f), {width * 0.33f, 1.1f - height * 0.5f, front}, false);
    MakeBlock("Fascia", t, {width * 0.9f, 0.5f, 0.08f}, Tint(wall, -0.25f), {0.0f, 2.85f - height * 0.5f, front}, false);
}

/// Fronts side by side from x = `from` towards `to`, their faces at z = `faceZ`: a street's row
/// with no gap between two for the view to pass through. Widths, heights and colours take
/// turns, starting at `turn`, so no two rows look alike.
void Row(const std::string& name, Transform* parent, float from, float to, float faceZ, float facing, int turn) {
    static constexpr std::array<float, 6> Widths{{12.0f, 16.0f, 10.0f, 14.0f, 11.0f, 15.0f}};
    static constexpr std::array<float, 7> Heights{{9.0f, 7.0f, 11.0f, 8.0f, 6.5f, 10.0f, 12.0f}};
    static constexpr std::array<Color, 8> Colours{{{0.85f, 0.62f, 0.5f, 1.0f},
                                                   {0.7f, 0.78f, 0.66f, 1.0f},
                                                   {0.95f, 0.9f, 0.78f, 1.0f},
                                                   {0.66f, 0.6f, 0.72f, 1.0f},
                                                   {0.9f, 0.76f, 0.55f, 1.0f},
                                                   {0.68f, 0.74f, 0.84f, 1.0f},
                                                   {0.55f, 0.6f, 0.66f, 1.0f},
                                                   {0.7f, 0.52f, 0.42f, 1.0f}}};
    const float way = to > from ? 1.0f : -1.0f;
    float x = from;
    for (int k = 0; way * (to - x) > 0.5f; ++k) {
        const auto i = static_cast<std::size_t>(k + turn);
        const float width = std::min(Widths[i % Widths.size()], way * (to - x));
        Building(name + " " + std::to_string(k + 1), parent, x + way * width * 0.5f, faceZ, facing, width,
                 Heights[i % Heights.size()], 14.0f, Colours[i % Colours.size()], false);
        x += way * width;
    }
}

/// A railing along the kerb, the pavement's edge the player sees and stops at.
void KerbRailing(Transform* parent, float halfWidth, float z) {
    GameObject* railing = MakeNode("Railing Kerb", parent, {0.0f, 0.0f, z});
    Transform* t = railing->transform();
    const int posts = static_cast<int>(halfWidth);
    for (int i = -posts; i <= posts; ++i)
        MakeBlock("Post", t, {0.06f, 1.0f, 0.06f}, RailColor, {halfWidth * static_cast<float>(i) / static_cast<float>(posts), 0.5f, 0.0f},
                  false);
    MakeBlock("Rail", t, {2.0f * halfWidth, 0.06f, 0.06f}, RailColor, {0.0f, 1.0f, 0.0f}, false);
    MakeBlock("Mid Rail", t, {2.0f * halfWidth, 0.04f, 0.04f}, RailColor, {0.0f, 0.55f, 0.0f}, false);
}

/// A railing across the end of the pavement, from the front (z = 0) to the kerb.
void Railing(Transform* parent, float x, float depth) {
    GameObject* railing = MakeNode(x < 0.0f ? "Railing West" : "Railing East", parent, {x, 0.0f, -depth * 0.5f});
    Transform* t = railing->transform();
    for (float z = -depth * 0.5f; z <= depth * 0.5f + 0.01f; z += depth / 6.0f)
        MakeBlock("Post", t, {0.06f, 1.0f, 0.06f}, RailColor, {0.0f, 0.5f, z}, false);
    MakeBlock("Rail", t, {0.06f, 0.06f, depth}, RailColor, {0.0f, 1.0f, 0.0f}, false);
    MakeBlock("Mid Rail", t, {0.04f, 0.04f, depth}, RailColor, {0.0f, 0.55f, 0.0f}, false);
}

} // namespace

void BuildStreet(const StoreLayout& l, Transform* root) {
    GameObject* street = MakeNode("Street", root);
    Transform* s = street->transform();
    const float halfW = l.width * 0.5f;
    const float halfPavement = l.pavementWidth * 0.5f;
    const float kerbZ = -l.pavementDepth;
    constexpr float RoadWidth = 10.0f;
    constexpr float StreetLength = 160.0f;
    // The ground runs on under the fronts that close the street's ends.
    constexpr float GroundLength = StreetLength + 20.0f;
    const float roadMid = kerbZ - 0.25f - RoadWidth * 0.5f;

    // The road one step below the pavement, with its kerb stones and a dashed centre line.
    MakeBlock("Road", s, {GroundLength, 0.1f, RoadWidth}, AsphaltColor, {0.0f, -0.15f, roadMid}, false);
    MakeBlock("Kerb", s, {GroundLength, 0.2f, 0.25f}, KerbColor, {0.0f, -0.1f, kerbZ - 0.125f}, false);
    for (float x = -StreetLength * 0.5f + 2.0f; x < StreetLength * 0.5f; x += 5.0f)
        MakeBlock("Marking", s, {2.5f, 0.01f, 0.15f}, MarkingColor, {x, -0.095f, roadMid}, false);
    // The pavement runs on past its railings to the street's ends, out of the player's reach.
    const float beyond = GroundLength * 0.5f - halfPavement;
    for (const float side : {-1.0f, 1.0f})
        MakeBlock(side < 0.0f ? "Pavement West" : "Pavement East", s, {beyond, 0.2f, l.pavementDepth}, PavementColor,
                  {side * (halfPavement + beyond * 0.5f), -0.1f, -l.pavementDepth * 0.5f}, false);
    const float farKerbZ = kerbZ - 0.25f - RoadWidth;
    MakeBlock("Far Kerb", s, {GroundLength, 0.2f, 0.25f}, KerbColor, {0.0f, -0.1f, farKerbZ - 0.125f}, false);
    MakeBlock("Far Pavement", s, {GroundLength, 0.2f, 4.0f}, {0.55f, 0.55f, 0.55f, 1.0f}, {0.0f, -0.1f, farKerbZ - 2.25f},
              false);

    // The neighbours: their fronts line up with the glass front and close the pavement's back;
    // the rows beyond them run on to the street's ends, with no gap for the view to go through.
    const float neighbourWest = -halfW - 0.2f - 12.0f;
    const float neighbourEast = halfW + 0.2f + 13.0f;
    Building("Neighbour West", s, neighbourWest + 6.0f, 0.0f, -1.0f, 12.0f, 6.8f, 14.0f, {0.62f, 0.36f, 0.3f, 1.0f}, true);
    Building("Neighbour East", s, neighbourEast - 6.5f, 0.0f, -1.0f, 13.0f, 8.2f, 14.0f, {0.86f, 0.78f, 0.6f, 1.0f}, true);
    const float rowEnd = StreetLength * 0.5f + 4.0f;
    Row("West", s, neighbourWest, -rowEnd, 0.0f, -1.0f, 5);
    Row("East", s, neighbourEast, rowEnd, 0.0f, -1.0f, 2);

    // Across the road: a row of fronts facing the store, each its own height and colour.
    const float acrossFace = farKerbZ - 4.25f;
    Row("Across", s, -rowEnd, rowEnd, acrossFace, 1.0f, 0);

    // Each end of the street turns a corner: a front across it closes the view along the road.
    for (const float side : {-1.0f, 1.0f}) {
        GameObject* corner = MakeNode(side < 0.0f ? "Street End West" : "Street End East", s,
                                      {side * StreetLength * 0.5f, 0.0f, acrossFace * 0.5f}, {0.0f, side * 90.0f, 0.0f});
        Row(corner->name, corner->transform(), acrossFace * 0.5f - 2.0f, -acrossFace * 0.5f + 2.0f, 0.0f, -1.0f,
            side < 0.0f ? 3 : 4);
    }

    // Solid edges round the pavement: railings at its ends and along the kerb, each with a
    // barrier behind it a little taller than the player.
    Railing(s, -halfPavement, l.pavementDepth);
    Railing(s, halfPavement, l.pavementDepth);
    KerbRailing(s, halfPavement, kerbZ + 0.06f);
    constexpr float BarrierHeight = 2.5f;
    Barrier("Kerb Barrier", s, {l.pavementWidth + 0.8f, BarrierHeight, 0.2f}, {0.0f, BarrierHeight * 0.5f, kerbZ - 0.1f});
    for (float side : {-1.0f, 1.0f})
        Barrier(side < 0.0f ? "West Barrier" : "East Barrier", s, {0.2f, BarrierHeight, l.pavementDepth + 0.4f},
                {side * (halfPavement + 0.1f), BarrierHeight * 0.5f, -l.pavementDepth * 0.5f});
}

} // namespace game::scene

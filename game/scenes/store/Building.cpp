#include "game/scenes/store/Building.hpp"

#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/store/Parts.hpp"
#include "game/scenes/store/Street.hpp"
#include "game/scenes/store/TiledSurface.hpp"

#include <string>

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;

namespace {

const Color WallColor{0.9f, 0.88f, 0.82f, 1.0f};
const Color FloorColor{0.72f, 0.7f, 0.66f, 1.0f};
const Color PavementColor{0.55f, 0.55f, 0.57f, 1.0f};
const Color GlassColor{0.65f, 0.85f, 1.0f, 0.28f};

/// A floor area the customers walk on.
GameObject* MakeWalkable(const char* name, Transform* parent, Vector3 size, Vector3 centre, Color color) {
    GameObject* floor = MakeBlock(name, parent, size, color, centre);
    auto* surface = floor->AddComponent<engine::NavMeshSurface>();
    surface->size = size;
    return floor;
}

/// A wall piece: drawn, solid for the player, cut out of the nav mesh.
GameObject* MakeWall(const std::string& name, Transform* parent, Vector3 size, Vector3 centre, const Material& material) {
    GameObject* wall = MakeSolid(name, parent, Mesh::Box(size), material, centre);
    AddBoxCollider(wall, size);
    wall->AddComponent<engine::NavMeshObstacle>()->size = size;
    return wall;
}

} // namespace

Building BuildBuilding(const StoreLayout& l) {
    Building built;
    GameObject* building = GameObject::Create("Building");
    Transform* root = building->transform();
    const float halfW = l.width * 0.5f;
    const float h = l.wallHeight;

    // The floor and ceiling are drawn in tiles, each lit only by the lamps over it.
    TileFace(MakeWalkable("Floor", root, {l.width, 0.2f, l.depth}, {0.0f, -0.1f, l.depth * 0.5f}, FloorColor),
             {l.width, 0.2f, l.depth}, {0.0f, 1.0f, 0.0f});
    MakeWalkable("Pavement", root, {l.pavementWidth, 0.2f, l.pavementDepth}, {0.0f, -0.1f, -l.pavementDepth * 0.5f},
                 PavementColor);
    BuildStreet(l, root);

    const Material wall = Material::Colored(WallColor);
    // The walls in tiles of cells small enough beside the lamps' distance (2.7 m and more) for
    // every lamp to be blended from the corners: no light is left per pixel on them.
    constexpr float cell = 1.1f;
    TileFace(MakeWall("Back Wall", root, {l.width + 0.4f, h, 0.2f}, {0.0f, h * 0.5f, l.depth + 0.1f}, wall),
             {l.width + 0.4f, h, 0.2f}, {0.0f, 0.0f, -1.0f}, cell);
    TileFace(MakeWall("Left Wall", root, {0.2f, h, l.depth}, {-halfW - 0.1f, h * 0.5f, l.depth * 0.5f}, wall),
             {0.2f, h, l.depth}, {1.0f, 0.0f, 0.0f}, cell);
    TileFace(MakeWall("Right Wall", root, {0.2f, h, l.depth}, {halfW + 0.1f, h * 0.5f, l.depth * 0.5f}, wall),
             {0.2f, h, l.depth}, {-1.0f, 0.0f, 0.0f}, cell);
    TileFace(MakeSolid("Ceiling", root, Mesh::Box({l.width + 0.4f, 0.1f, l.depth + 0.2f}),
                       Material::Colored({0.95f, 0.95f, 0.95f, 1.0f}), {0.0f, h + 0.05f, l.depth * 0.5f}),
             {l.width + 0.4f, 0.1f, l.depth + 0.2f}, {0.0f, -1.0f, 0.0f});

    // The glass front, with the doorway in the middle.
    GameObject* front = MakeNode("Glass Front", root);
    const float paneWidth = halfW - l.doorWidth * 0.5f;
    const float paneX = l.doorWidth * 0.5f + paneWidth * 0.5f;
    const Material glass = Material::Transparent(GlassColor);
    MakeWall("Glass Left", front->transform(), {paneWidth, h, 0.08f}, {-paneX, h * 0.5f, 0.0f}, glass);
    MakeWall("Glass Right", front->transform(), {paneWidth, h, 0.08f}, {paneX, h * 0.5f, 0.0f}, glass);
    const Material metal = Material::Colored(MetalColor);
    for (float x : {-halfW, -paneX, paneX, halfW})
        MakeSolid("Mullion", front->transform(), Mesh::Box({0.08f, h, 0.12f}), metal, {x, h * 0.5f, 0.0f});

    // The door: a frame round the opening and two glass leaves slid open behind the panes.
    GameObject* door = MakeNode("Door", front->transform());
    const float doorHeight = h - 0.6f;
    for (float side : {-1.0f, 1.0f}) {
        MakeSolid(side < 0 ? "Frame Left" : "Frame Right", door->transform(), Mesh::Box({0.12f, doorHeight, 0.16f}), metal,
                  {side * l.doorWidth * 0.5f, doorHeight * 0.5f, 0.0f});
        MakeSolid(side < 0 ? "Leaf Left" : "Leaf Right", door->transform(),
                  Mesh::Box({l.doorWidth * 0.5f, doorHeight - 0.05f, 0.04f}), glass,
                  {side * l.doorWidth * 0.75f, doorHeight * 0.5f, 0.12f});
    }
    MakeWall("Lintel", door->transform(), {l.doorWidth + 0.24f, 0.6f, 0.16f}, {0.0f, h - 0.3f, 0.0f}, metal);
    MakeSolid("Mat", door->transform(), Mesh::Box({l.doorWidth, 0.01f, 1.2f}), Material::Colored({0.25f, 0.2f, 0.18f, 1.0f}),
              {0.0f, 0.005f, 0.3f});

    // The shop-name board over the front, read from the street.
    GameObject* board = MakeSolid("Shop Name Board", root, Mesh::Box({5.0f, 0.8f, 0.12f}),
                                  Material::Colored({0.15f, 0.3f, 0.55f, 1.0f}), {0.0f, h + 0.55f, -0.12f});
    built.shopName = MakeWorldText("Shop Name", board->transform(), {0.0f, 0.0f, -0.07f}, "CLOTH SHOP", 0.45f,
                                   {1.0f, 1.0f, 1.0f, 1.0f}, true);

    // The open and closed signs hang inside the glass by the door; each is the switch to the other state.
    auto sign = [&](const char* name, const char* text, Color color, const char* instruction) {
        GameObject* s = MakeSolid(name, front->transform(), Mesh::Box({0.9f, 0.4f, 0.04f}), Material::Colored(color),
                                  {-l.doorWidth * 0.5f - 0.8f, 1.6f, 0.14f});
        s->GetComponent<engine::MeshRenderer>()->material.emission = color * 0.4f;
        AddBoxCollider(s, {0.9f, 0.4f, 0.1f});
        MakeWorldText("Inside", s->transform(), {0.0f, 0.0f, 0.03f}, text, 0.2f, {1, 1, 1, 1}, false);
        MakeWorldText("Outside", s->transform(), {0.0f, 0.0f, -0.03f}, text, 0.2f, {1, 1, 1, 1}, true);
        MakeInteractable(s, instruction, false);
        return s;
    };
    built.closeSign = sign("Closed Sign", "CLOSED", {0.8f, 0.15f, 0.12f, 1.0f}, "Open your shop.");
    built.openSign = sign("Open Sign", "OPEN", {0.15f, 0.7f, 0.25f, 1.0f}, "Close your shop.");
    built.openSign->SetActive(false);
    built.shopPointer = MakePointer("Shop Pointer", front->transform(), {-l.doorWidth * 0.5f - 0.8f, 2.3f, 0.14f},
                                    {built.closeSign, built.openSign});
    // Markers either side of the doorway, for the stages that lead in or out of the store.
    built.doorInPointer = MakePointer("Door In Pointer", door->transform(), {0.0f, 1.4f, 1.0f});
    built.doorOutPointer = MakePointer("Door Out Pointer", door->transform(), {0.0f, 1.4f, -1.4f});
    return built;
}

} // namespace game::scene

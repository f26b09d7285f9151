/*
 * Fills the active scene with a fixed room, so that two runs draw the same objects at the same
 * places. Solid makes each coloured mesh object, and BuildRenderTestScene adds lights, text,
 * camera and HUD around them. Shelves, counter and canvas act as parents, so the positions of
 * their children are relative to them. The caller gets back just the camera and the marker.
 */
#include "app/WindowTestScene.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"

namespace app {

using namespace engine;

namespace {

// The position is local to the parent, or a world position when there is none. The object is
// returned so that callers can parent children to it or change its material afterwards, as the
// glass and the marker need.
GameObject* Solid(const char* name, std::shared_ptr<const Mesh> mesh, Color color, Vector3 position,
                  Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->AddComponent<MeshRenderer>()->Set(std::move(mesh), Material::Colored(color));
    return go;
}

} // namespace

RenderTestScene BuildRenderTestScene() {
    RenderTestScene scene;
    // These settings are shared, not part of the returned scene, so the ambient colour set here
    // stays in force after the call.
    RenderSettings& settings = RenderSettings::Get();
    settings.ambientLight = Color(0.42f, 0.42f, 0.46f, 1.0f);

    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetLocalEulerAngles({50.0f, 30.0f, 0.0f}); // shining away from the camera
    auto* light = sun->AddComponent<Light>();
    light->type = Light::Type::Directional;
    light->color = Color(1.0f, 0.95f, 0.85f, 1.0f);
    light->intensity = 0.8f;
    // The lamps hang at the same x as the two shelf units and 1.5 in front of them (z 2.0 against
    // 3.5), so they light the product side.
    for (float x : {-3.0f, 3.0f}) {
        GameObject* lamp = GameObject::Create("StoreLight");
        lamp->transform()->SetPosition({x, 2.8f, 2.0f});
        auto* point = lamp->AddComponent<Light>();
        point->color = Color(1.0f, 0.9f, 0.7f, 1.0f);
        point->range = 6.0f;
        point->intensity = 0.6f;
    }

    Solid("Floor", Mesh::Plane({14.0f, 14.0f}), Color(0.62f, 0.6f, 0.56f, 1.0f), {0, 0, 0});
    Solid("BackWall", Mesh::Box({14.0f, 3.2f, 0.2f}), Color(0.86f, 0.84f, 0.78f, 1.0f), {0, 1.6f, 5.0f});
    Solid("SideWall", Mesh::Box({0.2f, 3.2f, 10.0f}), Color(0.78f, 0.82f, 0.86f, 1.0f), {-6.0f, 1.6f, 0.0f});

    // Two shelf units of coloured product boxes.
    const Color products[] = {{0.9f, 0.55f, 0.1f, 1}, {0.2f, 0.55f, 0.9f, 1}, {0.3f, 0.75f, 0.3f, 1}, {0.85f, 0.8f, 0.2f, 1}};
    for (int unit = 0; unit < 2; ++unit) {
        GameObject* shelf = GameObject::Create("Shelf" + std::to_string(unit + 1));
        shelf->transform()->SetPosition({unit == 0 ? -3.0f : 3.0f, 0.0f, 3.5f});
        Solid("Frame", Mesh::Box({2.4f, 2.0f, 0.1f}), Color(0.35f, 0.35f, 0.38f, 1.0f), {0, 1.0f, 0.3f}, shelf->transform());
        for (int level = 0; level < 3; ++level) {
            // Boards sit at y 0.3, 0.9 and 1.5. A product 0.35 high centred at y + 0.2 has its
            // base at y + 0.025, which is the top of the 0.05 thick board.
            const float y = 0.3f + 0.6f * static_cast<float>(level);
            Solid("Board", Mesh::Box({2.4f, 0.05f, 0.5f}), Color(0.5f, 0.5f, 0.52f, 1.0f), {0, y, 0}, shelf->transform());
            // Odd i + level gives a cylinder, even a rounded box, and the colour index also moves
            // on by one per step. In unit 1, level 2, i = 4 gives a box with colour (4 + 2 + 1) %
            // 4 = 3.
            for (int i = 0; i < 5; ++i)
                Solid("Product", (i + level) % 2 ? Mesh::Cylinder(0.12f, 0.35f) : Mesh::RoundedBox({0.3f, 0.35f, 0.25f}, 0.04f),
                      products[(i + level + unit) % 4], {-0.9f + 0.45f * static_cast<float>(i), y + 0.2f, 0.0f},
                      shelf->transform());
        }
        // One unit is outlined and the other is not, so a single picture shows both cases.
        if (unit == 1) shelf->AddComponent<Outline>();
    }

    GameObject* counter = Solid("Counter", Mesh::RoundedBox({2.0f, 1.0f, 0.8f}, 0.05f), Color(0.55f, 0.35f, 0.2f, 1.0f),
                                {0.0f, 0.5f, 1.2f});
    GameObject* label = GameObject::Create("TotalLabel", counter->transform());
    // Relative to the counter's centre, this is 0.4 above its top and 0.01 in front of its front
    // face.
    label->transform()->SetLocalPosition({0.0f, 0.9f, -0.41f});
    label->transform()->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    auto* text = label->AddComponent<WorldText>();
    text->text = "$12.50";
    text->fontSize = 0.25f;
    text->color = Color(0.1f, 0.1f, 0.1f, 1.0f);

    GameObject* glass = Solid("Glass", Mesh::Box({1.2f, 1.0f, 0.05f}), Color(0.6f, 0.85f, 1.0f, 0.35f), {-2.0f, 1.0f, 0.0f});
    // The alpha of 0.35 needs the transparent mode to blend; seen from the camera, the first shelf
    // unit lies behind this pane.
    glass->GetComponent<MeshRenderer>()->material.renderMode = Material::RenderMode::Transparent;

    scene.marker = Solid("Marker", Mesh::Box({0.5f, 0.5f, 0.5f}), Color(1.0f, 0.0f, 0.0f, 1.0f), {1.6f, 1.3f, 1.2f});
    // Unlit keeps the lamps and the ambient colour from tinting the red that a check searches for.
    scene.marker->GetComponent<MeshRenderer>()->material.unlit = true;

    scene.camera = GameObject::Create("Main Camera");
    scene.camera->tag = "MainCamera";
    scene.camera->transform()->SetPosition({0.0f, 1.7f, -4.0f});
    scene.camera->transform()->SetLocalEulerAngles({8.0f, 0.0f, 0.0f});
    scene.camera->AddComponent<Camera>();

    GameObject* canvas = GameObject::Create("HUD");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* bar = GameObject::Create("Bar", canvas->transform());
    auto* barRect = bar->AddComponent<RectTransform>();
    // Both anchors lie on the parent's top edge, from left to right, so a width delta of 0 means
    // full width. The pivot at the top makes the 48 high bar hang down from that edge.
    barRect->anchorMin = {0.0f, 1.0f};
    barRect->anchorMax = {1.0f, 1.0f};
    barRect->pivot = {0.5f, 1.0f};
    barRect->sizeDelta = {0.0f, 48.0f};
    bar->AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 0.55f);
    GameObject* title = GameObject::Create("Title", bar->transform());
    title->AddComponent<RectTransform>()->StretchToParent();
    auto* caption = title->AddComponent<Text>();
    caption->text = "Cash $100.00";
    caption->fontSize = 28;
    caption->alignment = TextAnchor::MiddleCenter;
    return scene;
}

} // namespace app

#pragma once

namespace engine {
class GameObject;
}

namespace app {

/// The objects of the render test scene that a check looks for.
struct RenderTestScene {
    engine::GameObject* camera = nullptr;
    engine::GameObject* marker = nullptr; ///< a pure red, unlit cube in plain view
};

/// Builds a small lit room in the active scene: floor, walls, shelves of product boxes, a
/// counter with a price label, a sun, two store lights, a camera tagged "MainCamera" and a
/// HUD line. Stands in for the store until that scene exists; screenshots and tests use it.
RenderTestScene BuildRenderTestScene();

} // namespace app

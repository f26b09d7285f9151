#pragma once

#include "engine/core/GameObject.hpp"

#include <memory>
#include <vector>

namespace engine {
class Scene;
class Sprite;
} // namespace engine

namespace game {

/// Builds the store (build index 3) from content/store.json and content/catalogue.json: the
/// building with its glass front, door and pavement; the shelf units (two locked behind the slots
/// that sell them) with their price tags and the price panel, the
/// checkout counter with its queue, the laptop desk, the bin, the signs and the shop-name board;
/// the catalogue with an item template per product; the player, eight customers and the HUD,
/// all wired to the game's components. Object names are stable: saved keys are built from them.
void BuildStoreScene(engine::Scene& scene);

/// Holds the pictures the scene generates (product pictures, toggle icons); they live as long
/// as the scene.
class StoreAssets : public engine::Component {
public:
    /// A new sprite owned by this component.
    engine::Sprite* MakeSprite(const std::string& name, engine::Color color, const std::string& label);
    /// Every sprite made so far, in the order made.
    std::vector<engine::Sprite*> Sprites() const;

private:
    std::vector<std::unique_ptr<engine::Sprite>> sprites_;
};

/// Builds the store's nav mesh when the scene wakes (after the scene's own furniture and the
/// units the game manager rebuilt exist), and again on the first frame when furniture has
/// returned to where the player set it down.
class StoreNavMeshBaker : public engine::Component {
public:
    void Awake() override;
    void Start() override;
};

} // namespace game

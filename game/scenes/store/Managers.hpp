#pragma once

#include <vector>

namespace engine {
class GameObject;
}

namespace game {
class CheckoutHandler;
class Customer;
class GameManager;
struct Catalogue;
struct StoreLayout;
} // namespace game

namespace game::scene {

struct Building;
struct Shelves;
struct StoreHud;

/// Hands the game manager what it runs the store with: the counter, the units and the unit
/// template, the signs, the customers, the shop name and its panel, the shop's lamps
/// (`shopLight`) and the next-day button.
void WireGameManager(GameManager& manager, const StoreHud& hud, const Building& building, const Shelves& shelves,
                     CheckoutHandler* counter, const std::vector<Customer*>& customers, engine::GameObject* shopLight,
                     const StoreLayout& layout);

/// "XPManager", on the HUD's XP bar, with the catalogue's levels.
void BuildXPManager(const StoreHud& hud, const Catalogue& catalogue);

/// "InstructionHandler", showing the HUD's instruction banner.
void BuildInstructionBanner(const StoreHud& hud);

/// "SoundManager", unless one lives on from an earlier scene.
void BuildSoundManager();

} // namespace game::scene

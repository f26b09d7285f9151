/*
 * Creates the localisation manager on its own named object, without using the scene argument.
 */
#include "game/localisation/AddLocalization.hpp"

#include "engine/core/GameObject.hpp"
#include "game/localisation/Localization.hpp"

namespace game {

void AddLocalization(engine::Scene&) { engine::GameObject::Create("Localization")->AddComponent<Localization>(); }

} // namespace game

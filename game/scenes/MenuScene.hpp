#pragma once

namespace engine {
class Scene;
}

namespace game {

/// Scene 2: the main menu with the currencies, rewarded ads, settings, links, the language
/// choice, the first-visit profile popup and the age panel.
void BuildMenuScene(engine::Scene& scene);

} // namespace game

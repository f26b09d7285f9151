#pragma once

namespace engine {
class Scene;
}

namespace game {

/// Scene 0: the consent step, which moves straight on.
void BuildConsentScene(engine::Scene& scene);
/// Scene 1: the loading screen with its opening cover, and the managers that live for the
/// whole run (ads, analytics start-up, sound, localisation).
void BuildLoadingScene(engine::Scene& scene);

} // namespace game

#pragma once

namespace engine {
class Scene;
}

namespace game {

/// Marks every label of `scene` whose text is a key of the shipped translation sheet as
/// translated (adds a LocalizeText), so scene builders write plain English labels.
void LocalizeSceneTexts(engine::Scene& scene);

} // namespace game

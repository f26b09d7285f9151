#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Task.hpp"

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Scene;
class Sprite;
class Text;
class WorldText;
} // namespace engine

namespace game {

/// Lays the canvases of `scene` out the way the saved language reads (mirrored in Arabic) and
/// marks every label of `scene` whose text is a key of the translation sheet the localisation
/// manager parsed as translated (adds a LocalizeText), so scene builders write plain English
/// labels. World texts and the labels of the scene's generated pictures (signs, toggles) whose
/// text is a key are written once in the saved language. When the sheet has not been parsed yet,
/// a SceneTexts object in the scene does it later.
void LocalizeSceneTexts(engine::Scene& scene);

/// Waits for the localisation manager to finish parsing the sheet, then marks the scene's labels
/// that still show the text they were built with, and has the manager attach and show them.
class SceneTexts : public engine::Component {
public:
    /// The scene's labels with the text each had when the scene was built.
    std::vector<std::pair<engine::Ref<engine::Text>, std::string>> builtTexts;
    /// The scene's world texts with the text each had when the scene was built.
    std::vector<std::pair<engine::Ref<engine::WorldText>, std::string>> builtWorldTexts;
    /// Generated pictures whose label may be a key.
    std::vector<engine::Ref<engine::Sprite>> sprites;

    void Start() override;

private:
    engine::Task MarkWhenParsed();
};

} // namespace game

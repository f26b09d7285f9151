#pragma once

namespace game {

/// Build indices of the game's scenes, in the order a start goes through them.
enum SceneIndex : int { ConsentScene = 0, LoadingScene = 1, MenuScene = 2, StoreScene = 3 };

/// Registers the builders of the four scenes with the running engine.
void RegisterScenes();

} // namespace game

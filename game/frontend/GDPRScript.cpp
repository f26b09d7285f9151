/*
 * Logs a warning and loads the scene with build index 1 on start.
 */
#include "game/frontend/GDPRScript.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"

namespace game {

void GDPRScript::Start() {
    engine::Log::Warning("OnShowForm ,moving  on next  scene");
    engine::SceneManager::LoadScene(1);
}

} // namespace game

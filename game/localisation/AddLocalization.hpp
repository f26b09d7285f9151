#pragma once

namespace engine {
class Scene;
}

namespace game {

/// Adds the localisation manager's object ("Localization") to the scene being built. The
/// loading scene calls it; the manager then survives every later scene change and starts the
/// sheet download when it first becomes active.
void AddLocalization(engine::Scene& scene);

} // namespace game

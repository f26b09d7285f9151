#pragma once

#include "engine/core/Task.hpp"
#include "game/core/SingletonDoNotDestroy.hpp"

namespace game {

/// The loading screen that carries every scene change. Only the load routine so far.
class LoadingScript : public SingletonDoNotDestroy<LoadingScript> {
public:
    /// Routine: shows the loading screen and loads the scene with build index `scene` + 1 in the background.
    engine::Task AsynchronousLoad(int scene);
};

} // namespace game

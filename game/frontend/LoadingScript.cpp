#include "game/frontend/LoadingScript.hpp"

namespace game {

engine::Task LoadingScript::AsynchronousLoad(int /*scene*/) { co_return; } // Not built yet.

} // namespace game

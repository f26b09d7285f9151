#include "game/interaction/EnableDisableEvents.hpp"

#include <exception>

namespace game {

void EnableDisableEvents::OnEnable() { Onenable.Invoke(); }

void EnableDisableEvents::OnDisable() {
    // Disabling often happens while the scene is torn down, when the actions' targets may be half gone.
    try {
        Ondisable.Invoke();
    } catch (const std::exception&) {
    } catch (...) {
    }
}

void EnableDisableEvents::ENABLE() { Onenable.Invoke(); }
void EnableDisableEvents::DISABLE() { Ondisable.Invoke(); }

} // namespace game

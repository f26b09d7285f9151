/*
 * Starts a timer each time the object is enabled and switches it off when the time is up.
 */
#include "game/interaction/DisableObjectafterDelay.hpp"

namespace game {

void DisableObjectafterDelay::OnEnable() { StartCoroutine(HideAfterDelay()); }

engine::Task DisableObjectafterDelay::HideAfterDelay() {
    co_await engine::WaitForSeconds{delay};
    gameObject()->SetActive(false);
}

} // namespace game

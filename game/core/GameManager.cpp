#include "game/core/GameManager.hpp"

namespace game {

const std::vector<engine::Ref<Customer>>& GameManager::allCustomer() {
    static const std::vector<engine::Ref<Customer>> none;
    return none; // Not built yet.
}

void GameManager::Awake() {} // Not built yet.
void GameManager::Start() {} // Not built yet.

engine::Task GameManager::Star() { co_return; } // Not built yet.

void GameManager::OpenCloseShop(bool /*open*/) {} // Not built yet.
void GameManager::StartCustomerBehaviour() {} // Not built yet.
void GameManager::DropCurrentBox() {} // Not built yet.
void GameManager::DisposeCurrentBox(engine::Transform* /*bin*/) {} // Not built yet.
void GameManager::CanStartChecking(bool /*check*/) {} // Not built yet.
void GameManager::ssave() {} // Not built yet.

} // namespace game

#include "game/checkout/CurrencyPoolingSystem.hpp"

namespace game {

CurrencyPoolingSystem* CurrencyPoolingSystem::instance() { return nullptr; } // Not built yet.

void CurrencyPoolingSystem::Awake() {} // Not built yet.
void CurrencyPoolingSystem::Start() {} // Not built yet.

engine::GameObject* CurrencyPoolingSystem::SpownFromPool(const std::string& /*tag*/, engine::Vector3 /*position*/,
                                                         engine::Quaternion /*rotation*/) {
    return nullptr; // Not built yet.
}

void CurrencyPoolingSystem::GenerateSelectCurrency(int /*num*/) {} // Not built yet.
void CurrencyPoolingSystem::CurrencyBackMoveAfterBilling() {} // Not built yet.
void CurrencyPoolingSystem::ResetAllCurrency() {} // Not built yet.

} // namespace game

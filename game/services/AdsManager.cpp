#include "game/services/AdsManager.hpp"

namespace game {

void AdsManager::ShowRewardedAd(std::function<void()> /*m_RewardRecieved*/) {} // Not built yet.
void AdsManager::ShowMrec() {} // Not built yet.
void AdsManager::HideMrec() {} // Not built yet.

} // namespace game

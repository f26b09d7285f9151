#pragma once

#include "engine/core/GameObject.hpp"
#include "game/checkout/Pool.hpp"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace game {

/// The pools of note and coin objects that fly onto the counter while change is given.
class CurrencyPoolingSystem : public engine::Component {
public:
    /// Tag to a first-in-first-out queue of its objects; built at start.
    std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> poolDictionary;
    std::vector<Pool> pools;                 ///< pool definitions
    std::vector<std::string> tags;           ///< pool tag of each denomination index
    std::vector<engine::Ref<engine::GameObject>> SpawningOBject; ///< shown for the current payment
    std::vector<engine::Ref<engine::Transform>> NoteMovingPosList; ///< landing spots for notes
    std::vector<engine::Ref<engine::Transform>> CoinMovingPosList; ///< landing spots for coins
    engine::Ref<engine::Transform> currencymoveBackPos; ///< where they are swept to after the sale
    engine::Ref<engine::Transform> SpawnPosition;       ///< where one is shown first

    FIELDS(poolDictionary, pools, tags, SpawningOBject, NoteMovingPosList, CoinMovingPosList, currencymoveBackPos,
           SpawnPosition)

    /// The one pool, set when it is created; null when there is none.
    static CurrencyPoolingSystem* instance();

    /// Registers this as instance().
    void Awake() override;
    /// Builds poolDictionary from pools.
    void Start() override;

    /// Restarts the front object of `tag`'s pool at `position` and cycles it to the back; null (and a
    /// warning) when no pool has that tag. `rotation` is not used.
    engine::GameObject* SpownFromPool(const std::string& tag, engine::Vector3 position, engine::Quaternion rotation);
    /// Shows one note or coin of denomination index `num` and adds it to SpawningOBject.
    void GenerateSelectCurrency(int num);
    /// Starts the routine that sweeps the shown notes and coins away; SpawningOBject is emptied at once,
    /// so the next payment's notes and coins are neither walked nor hidden by this sweep.
    void CurrencyBackMoveAfterBilling();
    /// Hides the shown notes and coins at once and forgets them.
    void ResetAllCurrency();
};

} // namespace game

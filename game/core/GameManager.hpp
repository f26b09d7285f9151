#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Task.hpp"
#include "game/core/Singleton.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class InputField;
class WorldText;
} // namespace engine

namespace game {

class CheckoutHandler;
class Customer;
class ShelfParentHandler;

/// The store scene's controller: rebuilds added shelf units, shows the shop name,
/// opens and closes the shop, sends idle customers shopping, and holds the
/// drop-box, bin and checkout-mode button actions.
class GameManager : public Singleton<GameManager> {
public:
    engine::Ref<CheckoutHandler> checkoutHandler;
    std::vector<engine::Ref<ShelfParentHandler>> shelfParentHandlers; ///< the scene's units, then the added ones
    engine::Ref<engine::GameObject> openSign;         ///< shown while the shop is open
    engine::Ref<engine::GameObject> closeSign;        ///< shown while the shop is closed
    engine::Ref<engine::GameObject> leaveCheckoutBtn; ///< shown only in checkout mode
    std::vector<engine::Ref<Customer>> customer;      ///< every customer, in a fixed order
    std::int32_t AditionalShelfCount = 0;             ///< added and placed units; saved as "shelfCount"
    engine::Ref<engine::GameObject> ShelfTemplate;    ///< template the added units are rebuilt from
    engine::Ref<engine::InputField> enterName;        ///< where the player types the shop's name
    engine::Ref<engine::WorldText> shopName;          ///< the name on the storefront
    std::vector<engine::Ref<engine::GameObject>> enterShopName; ///< name-entry objects, shown while no name is saved
    engine::Ref<engine::GameObject> shopNameRefused;  ///< the message shown when a blank name is confirmed
    engine::Ref<engine::GameObject> shopLight;        ///< the store's lights (day cycle)
    engine::Ref<engine::GameObject> nextdayPanel;     ///< only used by scene wiring
    engine::Ref<engine::GameObject> nextDayBtn;       ///< shown by the counter and the day cycle
    std::int32_t maxAditionalShelfCount = 0;          ///< added units the store has room for (from its layout)

    FIELDS(checkoutHandler, shelfParentHandlers, openSign, closeSign, leaveCheckoutBtn, customer,
           AditionalShelfCount, ShelfTemplate, enterName, shopName, enterShopName, shopNameRefused, shopLight, nextdayPanel,
           nextDayBtn, maxAditionalShelfCount)

    /// The `customer` list of the scene's instance (empty when there is none).
    static const std::vector<engine::Ref<Customer>>& allCustomer();

    /// Scene start: rebuilds "shelfCount" added units (at most maxAditionalShelfCount; a stop request
    /// cuts the rebuild short), hides the MRec, shows the shop name, listens to `enterName`.
    void Awake() override;
    /// Starts Star().
    void Start() override;

    /// The name entry's OK: a blank name (empty or only spaces) is refused with `shopNameRefused`
    /// and the entry stays; any other is saved and the entry closes.
    void ConfirmShopName();

    /// Routine: waits 2 s, then OpenCloseShop with the saved "ShopOpenStatus" (false when absent).
    engine::Task Star();
    /// Shows the sign for `open`, saves "ShopOpenStatus"; opening also starts a customer pass. Logs the event.
    void OpenCloseShop(bool open);
    /// Starts one customer pass over `customer` and returns at once.
    void StartCustomerBehaviour();
    /// Drops the carried delivery box, if any.
    void DropCurrentBox();
    /// Throws the carried, emptied box into `bin`; does nothing unless the box's goods are on a shelf.
    void DisposeCurrentBox(engine::Transform* bin);
    /// Enters (true) or leaves (false) checkout mode at the counter.
    void CanStartChecking(bool check);
    /// Saves "shelfCount" = AditionalShelfCount and flushes the store.
    void ssave();

private:
    engine::Task CustomerPass();
    void ShuffleShelfUnits();
};

} // namespace game

#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Task.hpp"
#include "game/core/PaymentState.hpp"
#include "game/customers/CustomerPosition.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class ParticleEffect;
class WorldText;
} // namespace engine

namespace game {

class CardPaymentCheckout;
class CashPaymentCheckout;
class Customer;
class Product;

/// The checkout counter: the four-slot queue, laying out and scanning the served
/// customer's items, opening the payment panel and booking the sale.
class CheckoutHandler : public engine::Component {
public:
    engine::Ref<engine::ParticleEffect> parti;        ///< played when a sale completes
    std::vector<CustomerPosition> customerPositions;  ///< exactly four; index 3 is the one served
    std::vector<engine::Ref<engine::Transform>> parentObjT; ///< item spots on the counter
    bool isStarted = false;                           ///< a sale is in progress
    bool canStart = false;                            ///< the player is in checkout mode
    engine::Ref<engine::GameObject> cam;              ///< the checkout view; active exactly while canStart
    engine::Ref<engine::Transform> bagT;              ///< the bag scanned items fly into
    PaymentState currentPaymentState = PaymentState::cash;
    float totalPayableAmount = 0.0f;                  ///< running total of scanned prices
    engine::Ref<CashPaymentCheckout> cashPaymentCheckout;
    engine::Ref<CardPaymentCheckout> cardPaymentCheckout;
    std::int32_t productCount = 0;                    ///< laid out and not yet scanned
    /// Index of the slot being served in customerPositions; -1 for none.
    std::int32_t currentCustomer = -1;
    engine::Ref<engine::GameObject> arrow;            ///< hint arrow, only during the first sale ever
    bool autoServe = false;                           ///< serve without the player (scene setting)
    engine::Ref<engine::Camera> checkoutCamera;       ///< taps are cast through it
    engine::Ref<engine::WorldText> total3DTxt;        ///< the running total on the counter
    bool isClicked = false;                           ///< a scanned item is still flying; blocks the next scan
    engine::Ref<engine::GameObject> currentitemhit;   ///< the item scanned last
    bool isPaymentStarted = false;                    ///< this sale's payment panel has been opened

    FIELDS(parti, customerPositions, parentObjT, isStarted, canStart, cam, bagT, currentPaymentState,
           totalPayableAmount, cashPaymentCheckout, cardPaymentCheckout, productCount, currentCustomer, arrow,
           autoServe, checkoutCamera, total3DTxt, isClicked, currentitemhit, isPaymentStarted)

    /// Reads this frame's tap or click and passes it to CheckTouchOrMouse.
    void Update() override;

    /// Enters (true) or leaves (false) checkout mode: canStart = check, cam active = check.
    void CanPlaceAtCheckout(bool check);
    /// Starts the sale routine for the highest occupied slot and returns at once; ignored while a sale
    /// runs or when neither canStart nor autoServe is set.
    void StartCheckout(PaymentState paymentState);
    /// Starts the automatic serving routine (autoServe).
    void AutoCheckProduct();
    /// Makes currentitemhit inactive.
    void disableSelectedItem();
    /// Opens the current sale's payment panel once (delayed call 7 s after the last scan, or a tap).
    void StartPayment();
    /// The payment panel was closed unsettled: the customer holds the card or cash out again, and
    /// the next StartPayment opens the panel afresh. Nothing happens while no payment is open.
    void PutBackPayment();
    /// Books the sale of the served customer for `total`: its cash credited, shelves lowered and
    /// saved, queue refilled, XP granted. With no sale in progress it books and credits nothing,
    /// and says so: false.
    bool CompleteCheckout(float total);
    /// Routine: after 4 s shows the next-day button if the day is over.
    engine::Task DelayOnNextdayBtn();
    /// Scans the item under `screenPosition` (pixels, origin bottom-left) through checkoutCamera.
    void CheckTouchOrMouse(engine::Vector2 screenPosition);

    /// Saved 1 once the hint arrow has been shown (first sale ever).
    static constexpr const char* ArrowActiveKey = "ArrowActive";

private:
    engine::Task SaleRoutine(PaymentState paymentState);
    engine::Task AutoServeRoutine();
    /// The customer of the slot being served, or null.
    Customer* ServedCustomer() const;
    /// Adds the item's price to the total and shows it; counts the item as scanned; after the last
    /// one of the sale (all laid out and scanned) the customer holds out its card or cash. Returns
    /// true when that was the last item.
    bool BillItem(Product& product);
    /// Every item is scanned: the customer holds out its card or cash.
    void HoldOutPayment();
    /// Puts the last scanned item away after 1 s and opens the payment after 7 s.
    void SchedulePayment();
    /// Ends a sale that lost its customer, so the counter does not stay busy for ever.
    void AbandonSale(const char* why);
    /// Ends a sale that laid nothing out: nothing is charged, the customer leaves and the next is called.
    void EndEmptySale(Customer& customer);
    /// The served customer's items come off their shelves; it leaves the slot being served and walks out.
    void SendServedOut();
    /// Frees every slot, ends the sale and sends the customers still waiting into the queue again.
    void CallNextCustomers();
    /// Starts the next-day button routine when no slot holds a customer.
    void OfferNextDayWhenQueueEmpty();

    bool layingOut_ = false; ///< the sale's items are still being laid out; no payment before the last
};

} // namespace game

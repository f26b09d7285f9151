#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Task.hpp"
#include "game/core/CustomerDemand.hpp"
#include "game/core/CustomerState.hpp"
#include "game/core/PaymentState.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Animator;
class NavMeshAgent;
} // namespace engine

namespace game {

class CheckoutHandler;
class CustomerTransforms;
class ShelfHandler;
class ShelfParentHandler;

/// A shopper: takes a random look, draws a shopping list from a shelf unit,
/// takes the items, queues at the counter and walks out after paying.
class Customer : public engine::Component {
public:
    CustomerState customerState = CustomerState::none;
    std::int32_t maxDemand = 0;               ///< budget in items; shrinks as demands are added
    std::vector<CustomerDemand> demands;      ///< the shopping list, in the order drawn
    std::vector<engine::Ref<ShelfHandler>> shelfHandlers; ///< demands[i] is taken from shelfHandlers[i]
    engine::Ref<engine::Transform> pos;       ///< the spot it is walking to
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> agentAnimator; ///< states "Walk", "Idle", "Give Card"
    std::vector<engine::Ref<CustomerTransforms>> CTS; ///< the looks
    engine::Ref<engine::Transform> bagT;      ///< from the current look; its parent object is the visible bag
    engine::Ref<engine::Transform> firstT;    ///< from the current look
    engine::Ref<engine::GameObject> cardG;    ///< from the current look
    engine::Ref<engine::GameObject> cashG;    ///< from the current look
    /// Index of the queue slot taken in the counter's customerPositions; -1 for none.
    std::int32_t myCounterPositions = -1;
    std::int32_t howManyDemands = 0;          ///< how many shelves the list is drawn from
    std::vector<engine::Ref<engine::Transform>> objT; ///< items taken, in order
    PaymentState paymentState = PaymentState::cash; ///< drawn each time it reaches its slot
    engine::Vector3 initialPos{0.0f};         ///< where it stood when first active; it leaves to there
    std::vector<std::string> avatars;         ///< the animator avatar of each look, same order as CTS
    std::int32_t random = 0;                  ///< index of the current look
    engine::Ref<engine::Transform> look;      ///< what it faces in its slot
    engine::Ref<ShelfParentHandler> mySPH;    ///< the unit it was sent to
    bool inCheckout = false;                  ///< GoToCheckout is running

    FIELDS(customerState, maxDemand, demands, shelfHandlers, pos, agent, agentAnimator, CTS, bagT, firstT, cardG,
           cashG, myCounterPositions, howManyDemands, objT, paymentState, initialPos, avatars, random, look, mySPH,
           inCheckout)

    /// Records initialPos.
    void Start() override;

    /// Claims the customer for one customer pass: false when another pass drives it already.
    /// A pass claims after its wait for the open shop and ends the claim once SetDemands
    /// has ended or the customer was sent away, so two passes never drive one customer.
    bool TryDrive();
    /// Ends the claim taken with TryDrive.
    void EndDrive() { driven_ = false; }
    /// True while a customer pass drives this customer (look change or shopping).
    bool isDriven() const { return driven_; }

    /// Awaitable: picks a random look and takes over its bag, hand points, card and cash.
    engine::Task ChangePlayer();
    /// Awaitable: reserves a random list on the unit's stocked shelves, walks there and takes the items,
    /// then starts GoToCheckout; ends early (object inactive, state none) when the unit has no goods,
    /// and walks out without queueing when it found nothing to take.
    engine::Task SetDemands(ShelfParentHandler* parentHandler, CheckoutHandler* checkoutHandler);
    /// Starts the routine that takes the highest free queue slot, walks there and asks to be served.
    void GoToCheckout(CheckoutHandler* checkoutHandler);
    /// Starts the routine that walks back to initialPos, hides the customer and restarts the shop state.
    void CompleteCheckout();
    /// Takes every item of `demands` off its shelf's item count and reservations and saves that shelf:
    /// the items were sold, or lost on the way. Counters stop at 0; a shelf that is gone is skipped.
    void TakeOffShelves();
    /// Hands the items promised by this customer's demands back to their shelves and forgets the demands.
    void GiveBackReservations();
    /// The arrival test: agent enabled, object active, remaining distance below 0.6, no path pending.
    bool HasArrived() const;

private:
    // The routines behind the public operations; the outer ones keep the
    // running flags, the inner ones hold the steps and may end early.
    engine::Task ChangePlayerRoutine();
    engine::Task ChangeLook();
    engine::Task SetDemandsRoutine(ShelfParentHandler* unit, CheckoutHandler* counter);
    engine::Task Shop(ShelfParentHandler* unit, CheckoutHandler* counter);
    engine::Task TakeItems();
    engine::Task GoToCheckoutRoutine(CheckoutHandler* counter);
    engine::Task QueueUp(CheckoutHandler* counter);
    engine::Task CompleteCheckoutRoutine();
    /// Heads the agent for `target` and plays "Walk"; false (with a warning) when it cannot walk.
    bool WalkTo(const engine::Vector3& target);
    void PlayState(const char* state);
    /// Holds the agent where it stands (it stays enabled).
    void StopAgent();
    /// Gives up the queue slot when this customer still holds it.
    void LeaveSlot(CheckoutHandler* checkoutHandler);

    bool driven_ = false;          ///< claimed by a customer pass
    bool initialPosSet_ = false;
    bool changingLook_ = false;    ///< a ChangePlayer routine runs
    bool shopping_ = false;        ///< a SetDemands routine runs
    engine::Ref<CheckoutHandler> counter_; ///< the counter of the last GoToCheckout
    engine::Coroutine checkoutRoutine_; ///< the running GoToCheckout routine, if any
    engine::Coroutine leaveRoutine_;    ///< the running CompleteCheckout routine, if any
};

} // namespace game

#include "game/customers/Customer.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/Product.hpp"
#include "game/customers/AsyncWaiter.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/customers/CustomerTransforms.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <algorithm>
#include <utility>

namespace game {

namespace {

using engine::Ref;

/// How far a shelf unit's stand point may move before a customer on its way there turns to it.
constexpr float MovedUnitMetres = 0.3f;

/// True while the player holds `object` to move it.
bool IsHeld(const engine::GameObject* object) {
    const ObjectMover* mover = ObjectMover::Existing();
    return mover && mover->isObjectHeld && mover->selectedObject.get() == object;
}

/// The visible bag: the parent object of a bag point.
engine::GameObject* BagOf(engine::Transform* bagT) {
    if (!bagT || !bagT->parent()) return nullptr;
    return bagT->parent()->gameObject();
}

bool ActiveInHierarchy(const Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

/// The slot of `counter` at `index`, or null when the index is out of range.
CustomerPosition* SlotAt(CheckoutHandler* counter, std::int32_t index) {
    if (!counter || index < 0 || index >= static_cast<std::int32_t>(counter->customerPositions.size())) return nullptr;
    return &counter->customerPositions[static_cast<std::size_t>(index)];
}

} // namespace

void Customer::Start() {
    if (!initialPosSet_) {
        initialPos = transform()->position();
        initialPosSet_ = true;
    }
}

bool Customer::TryDrive() {
    if (driven_) return false;
    driven_ = true;
    return true;
}

bool Customer::HasArrived() const {
    const engine::NavMeshAgent* a = agent.get();
    return a && a->isActiveAndEnabled() && a->gameObject()->activeInHierarchy() && a->remainingDistance() < 0.6f &&
           !a->pathPending();
}

// The awaitable operations run their steps as routines of this customer, so
// destroying the customer ends them instead of leaving a caller's routine
// running on a dead component; the caller resumes once the routine has ended.

engine::Task Customer::ChangePlayer() {
    if (changingLook_) {
        engine::Log::Warning(name() + " is already changing its look; the second request is ignored.");
        co_return;
    }
    engine::Coroutine run = StartAsync(ChangePlayerRoutine());
    co_await run;
}

engine::Task Customer::SetDemands(ShelfParentHandler* parentHandler, CheckoutHandler* checkoutHandler) {
    if (shopping_ || customerState != CustomerState::none) {
        engine::Log::Warning(name() + " is already shopping; it is not sent to another shelf unit.");
        co_return;
    }
    engine::Coroutine run = StartAsync(SetDemandsRoutine(parentHandler, checkoutHandler));
    co_await run;
}

void Customer::GoToCheckout(CheckoutHandler* checkoutHandler) {
    if (checkoutRoutine_.running()) {
        // Sent again while still on its way: start over from a fresh slot.
        StopCoroutine(checkoutRoutine_);
        LeaveSlot(counter_.get());
    }
    checkoutRoutine_ = StartAsync(GoToCheckoutRoutine(checkoutHandler));
}

void Customer::CompleteCheckout() {
    // A leaving customer no longer queues.
    if (checkoutRoutine_.running()) StopCoroutine(checkoutRoutine_);
    inCheckout = false;
    if (leaveRoutine_.running()) StopCoroutine(leaveRoutine_);
    leaveRoutine_ = StartAsync(CompleteCheckoutRoutine());
}

engine::Task Customer::ChangePlayerRoutine() {
    changingLook_ = true;
    co_await ChangeLook();
    changingLook_ = false;
}

engine::Task Customer::ChangeLook() {
    engine::Log::Info(name() + "ChangePlayer");
    if (agent) agent->SetEnabled(true);
    objT.clear();
    co_await engine::WaitMilliseconds{10};

    for (const auto& cts : CTS)
        if (cts) cts->gameObject()->SetActive(false);
    co_await engine::WaitMilliseconds{10};

    if (CTS.empty()) {
        engine::Log::Warning(name() + " has no looks (CTS is empty); it keeps its current one.");
        co_return;
    }
    random = engine::Random::Range(0, static_cast<int>(CTS.size()));
    Ref<CustomerTransforms> chosen = CTS[static_cast<std::size_t>(random)];
    if (!chosen) {
        engine::Log::Warning(name() + " look " + std::to_string(random) + " is missing; it keeps its current one.");
        co_return;
    }
    chosen->transform()->SetAsFirstSibling();
    co_await engine::WaitMilliseconds{10};

    if (!chosen) co_return;
    chosen->gameObject()->SetActive(true);
    co_await engine::WaitMilliseconds{10};

    if (agentAnimator) {
        if (random < static_cast<std::int32_t>(avatars.size()))
            agentAnimator->avatar = avatars[static_cast<std::size_t>(random)];
        else
            engine::Log::Warning(name() + " has no avatar for look " + std::to_string(random) +
                                 "; the animator keeps its avatar.");
        agentAnimator->Rebind();
    }
    co_await engine::WaitMilliseconds{10};

    if (!chosen) co_return;
    bagT = chosen->bagT;
    co_await engine::WaitMilliseconds{10};

    if (!chosen) co_return;
    firstT = chosen->firstT;
    cardG = chosen->card;
    cashG = chosen->cash;
}

engine::Task Customer::SetDemandsRoutine(ShelfParentHandler* unit, CheckoutHandler* counter) {
    shopping_ = true;
    co_await Shop(unit, counter);
    shopping_ = false;
}

engine::Task Customer::Shop(ShelfParentHandler* unit, CheckoutHandler* counter) {
    const Ref<ShelfParentHandler> parentHandler = unit;
    const Ref<CheckoutHandler> checkoutHandler = counter;
    engine::Log::Info(name() + "SetDemands");
    if (agent) agent->SetEnabled(true);
    mySPH = parentHandler;
    if (!initialPosSet_) Start(); // driven before its first frame: it still leaves to where it stood

    shelfHandlers.clear();
    if (parentHandler)
        for (const auto& shelf : parentHandler->shelfHandlers)
            if (shelf && shelf->shelf.HasGoods()) shelfHandlers.push_back(shelf);
    if (shelfHandlers.empty()) {
        gameObject()->SetActive(false);
        co_return;
    }

    if (auto* bag = BagOf(bagT)) bag->SetActive(true);

    customerState = CustomerState::atShelf;
    maxDemand = engine::Random::Range(1, 6);
    demands.clear();

    // Shuffle by random keys; a stable sort keeps equal keys in order.
    {
        std::vector<std::pair<float, Ref<ShelfHandler>>> keyed;
        keyed.reserve(shelfHandlers.size());
        for (auto& shelf : shelfHandlers) keyed.emplace_back(engine::Random::value(), std::move(shelf));
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) shelfHandlers[i] = std::move(keyed[i].second);
    }

    const int n = static_cast<int>(shelfHandlers.size());
    howManyDemands = engine::Random::Range(1, (n + 1) / 2);

    // Read the free counts and reserve in one go, with no wait in between, so
    // two customers never promise themselves the same items.
    for (int i = 0; i < howManyDemands && i < n; ++i) {
        if (maxDemand < 1) continue;
        Shelf& shelf = shelfHandlers[static_cast<std::size_t>(i)]->shelf;
        const std::int32_t free = shelf.FreeCount();
        if (free < maxDemand) {
            if (free < 1) continue;
            maxDemand = free;
        }
        CustomerDemand demand;
        demand.type = shelf.product.myProductType;
        demand.amount = engine::Random::Range(1, maxDemand);
        demands.push_back(demand);
        shelf.currentTakenIndex += demand.amount;
        maxDemand -= demand.amount;
    }

    if (!parentHandler || !parentHandler->point) {
        engine::Log::Warning(name() + " has no stand point at its shelf unit; it takes its items where it stands.");
    } else {
        pos = parentHandler->point;
        const Ref<ShelfParentHandler> standUnit(parentHandler);
        // The player may move the unit meanwhile: follow its stand point to where it now stands.
        // The conditions are named locals of this frame, not temporaries of the co_await.
        engine::Vector3 target{0.0f};
        const std::function<bool()> inHand = [standUnit] { return standUnit && IsHeld(standUnit->gameObject()); };
        const std::function<bool()> walkEnds = [this, standUnit, &target, &inHand] {
            return !standUnit || !pos || inHand() || HasArrived() || glm::distance(pos->position(), target) > MovedUnitMetres;
        };
        const std::function<bool()> setDown = [standUnit, &inHand] { return !standUnit || !inHand(); };
        for (;;) {
            target = pos ? pos->position() : transform()->position();
            WalkTo(target);
            co_await AsyncWaiter::WaitUntilAsync(walkEnds);
            if (standUnit && inHand()) {
                // In the player's hands it has no place yet: wait here until it is set down.
                PlayState("Idle");
                StopAgent();
                co_await AsyncWaiter::WaitUntilAsync(setDown);
                continue;
            }
            if (!standUnit || !pos) {
                engine::Log::Warning(name() + "'s shelf unit is gone; it gives back what it meant to take and leaves.");
                GiveBackReservations();
                if (auto* bag = BagOf(bagT)) bag->SetActive(false);
                customerState = CustomerState::goingOut;
                CompleteCheckout();
                co_return;
            }
            if (glm::distance(pos->position(), target) <= MovedUnitMetres) break;
        }
    }

    PlayState("Idle");
    StopAgent();
    co_await engine::WaitMilliseconds{1500};

    co_await TakeItems();

    if (objT.empty()) {
        // Nothing to pay for: queueing would only hold the counter up with an empty sale.
        engine::Log::Info(name() + " has nothing to pay for and leaves without queueing.");
        TakeOffShelves(); // anything taken and lost on the way is gone from its shelf
        if (auto* bag = BagOf(bagT)) bag->SetActive(false);
        customerState = CustomerState::goingOut;
        CompleteCheckout();
        co_return;
    }
    customerState = CustomerState::atCounter;
    GoToCheckout(checkoutHandler.get());
}

void Customer::GiveBackReservations() {
    for (std::size_t k = 0; k < demands.size() && k < shelfHandlers.size(); ++k)
        if (ShelfHandler* shelfHandler = shelfHandlers[k].get())
            shelfHandler->shelf.currentTakenIndex = std::max(0, shelfHandler->shelf.currentTakenIndex - demands[k].amount);
    demands.clear();
}

void Customer::TakeOffShelves() {
    for (std::size_t k = 0; k < demands.size(); ++k) {
        const std::int32_t amount = demands[k].amount;
        if (amount <= 0) continue;
        ShelfHandler* shelfHandler = k < shelfHandlers.size() ? shelfHandlers[k].get() : nullptr;
        if (!shelfHandler) {
            engine::Log::Warning(name() + "'s demand " + std::to_string(k) +
                                 " has no shelf any more; its stock is not lowered.");
            continue;
        }
        Shelf& shelf = shelfHandler->shelf;
        if (shelf.currentItemIndex < amount || shelf.currentTakenIndex < amount)
            engine::Log::Warning(shelfHandler->name() + " holds fewer items than " + name() +
                                 " took; its counters stop at 0.");
        shelf.currentItemIndex = std::max(0, shelf.currentItemIndex - amount);
        shelf.currentTakenIndex = std::max(0, shelf.currentTakenIndex - amount);
        shelfHandler->Save();
    }
}

engine::Task Customer::TakeItems() {
    for (std::size_t i = 0; i < demands.size() && i < shelfHandlers.size(); ++i) {
        const std::int32_t wanted = demands[i].amount;
        std::int32_t taken = 0;
        for (; taken < wanted; ++taken) {
            // The shelf and its items are looked up again for every item: any of them may be gone after a wait.
            ShelfHandler* shelfHandler = shelfHandlers[i].get();
            if (!shelfHandler) break;
            Ref<engine::Transform> item;
            for (const auto& entry : shelfHandler->shelf.objectT) {
                if (!entry) continue;
                auto* product = entry->gameObject()->GetComponent<Product>();
                if (product && !product->isPicked) {
                    product->isPicked = true;
                    item = entry;
                    break;
                }
            }
            if (!item) break;

            item->SetParent(bagT ? bagT.get() : transform(), true);
            objT.push_back(item);
            const engine::Vector3 scale = item->localScale();

            const engine::Vector3 target = firstT ? firstT->position() : transform()->position();
            co_await engine::Tween::Move(item.get(), target, 0.8f);
            if (item) co_await engine::Tween::Scale(item.get(), engine::Vector3(0.0f), 0.2f);

            if (item) {
                item->gameObject()->SetActive(false);
                item->SetLocalScale(scale);
            }
        }
        if (taken < wanted) {
            // Fewer items left than promised: the sale books only what is in the bag,
            // and the rest of the promise goes back to the shelf.
            engine::Log::Warning(name() + " found only " + std::to_string(taken) + " of " + std::to_string(wanted) +
                                 " promised items on its shelf; the rest is given back.");
            if (ShelfHandler* shelfHandler = shelfHandlers[i].get())
                shelfHandler->shelf.currentTakenIndex =
                    std::max(0, shelfHandler->shelf.currentTakenIndex - (wanted - taken));
            demands[i].amount = taken;
        }
    }
    // Items destroyed on the way are no longer carried.
    std::erase_if(objT, [](const Ref<engine::Transform>& item) { return !item; });
}

engine::Task Customer::GoToCheckoutRoutine(CheckoutHandler* counter) {
    inCheckout = true;
    counter_ = counter;
    engine::Log::Info(name() + "GoToCheckout");
    co_await QueueUp(counter);
    inCheckout = false;
}

engine::Task Customer::QueueUp(CheckoutHandler* counter) {
    const Ref<CheckoutHandler> checkoutHandler = counter;
    for (;;) {
        if (!checkoutHandler) {
            engine::Log::Warning(name() + " has no checkout counter to queue at; it waits where it stands.");
            co_return;
        }

        // The highest free slot.
        myCounterPositions = -1;
        auto& slots = checkoutHandler->customerPositions;
        for (std::int32_t s = static_cast<std::int32_t>(slots.size()) - 1; s >= 0; --s) {
            if (!slots[static_cast<std::size_t>(s)].isOccupied) {
                myCounterPositions = s;
                break;
            }
        }
        if (myCounterPositions < 0) {
            // Every slot is taken: wait here, still atCounter and not inCheckout, so the
            // counter sends this customer into the queue again after its next sale.
            engine::Log::Info(name() + " finds every queue slot taken and waits for the next sale.");
            PlayState("Idle");
            StopAgent();
            co_return;
        }
        CustomerPosition& slot = slots[static_cast<std::size_t>(myCounterPositions)];
        slot.isOccupied = true;
        slot.customer = this;
        pos = slot.point;

        if (!pos) {
            engine::Log::Warning(name() + " queue slot " + std::to_string(myCounterPositions) +
                                 " has no point; it waits where it stands.");
        } else {
            WalkTo(pos->position());
            co_await AsyncWaiter::WaitUntilAsync([this] { return HasArrived(); });
        }

        // A sale booked during the walk frees every slot; one freed or given to
        // another customer is no longer ours, so take a slot anew.
        const CustomerPosition* mine = SlotAt(checkoutHandler.get(), myCounterPositions);
        if (mine && mine->isOccupied && mine->customer.get() == this) break;
        if (checkoutHandler)
            engine::Log::Info(name() + " lost its queue slot on the way and takes another one.");
    }

    PlayState("Idle");
    StopAgent();
    if (agent) agent->SetEnabled(false);
    if (pos) transform()->SetPosition(pos->position());
    co_await engine::WaitMilliseconds{50};

    if (look) {
        engine::Vector3 target = look->position();
        target.y = transform()->position().y; // stays upright
        transform()->LookAt(target);
    }
    PlayState("Idle");

    if (!checkoutHandler) co_return;
    const CustomerPosition* served = SlotAt(checkoutHandler.get(), checkoutHandler->currentCustomer);
    if (served && served->customer.get() == this && (ActiveInHierarchy(cardG) || ActiveInHierarchy(cashG)))
        PlayState("Give Card");

    paymentState = engine::Random::Range(0, 2) == 1 ? PaymentState::card : PaymentState::cash;

    if (checkoutHandler->autoServe) {
        checkoutHandler->StartCheckout(paymentState);
    } else if (!checkoutHandler->isStarted && customerState == CustomerState::atCounter) {
        const auto checkoutMode = [checkoutHandler] { return !checkoutHandler || checkoutHandler->canStart; };
        co_await AsyncWaiter::WaitUntilAsync(checkoutMode);
        if (!checkoutHandler || customerState != CustomerState::atCounter) co_return;
        checkoutHandler->StartCheckout(paymentState);
    }
}

engine::Task Customer::CompleteCheckoutRoutine() {
    engine::Log::Info(name() + "CompleteCheckout");
    WalkTo(initialPos);
    co_await AsyncWaiter::WaitUntilAsync([this] { return HasArrived(); });

    PlayState("Idle");
    StopAgent();
    gameObject()->SetActive(false);

    if (GameManager* gameManager = GameManager::Instance()) gameManager->StartAsync(gameManager->Star());

    customerState = CustomerState::none;
}

bool Customer::WalkTo(const engine::Vector3& target) {
    PlayState("Walk");
    if (!agent) {
        engine::Log::Warning(name() + " has no navigation agent; it cannot walk.");
        return false;
    }
    agent->SetEnabled(true);
    agent->isStopped = false; // a stop left from the last walk must not hold this one
    return agent->SetDestination(target);
}

void Customer::PlayState(const char* state) {
    if (agentAnimator) agentAnimator->Play(state);
}

void Customer::StopAgent() {
    if (agent) agent->isStopped = true;
}

void Customer::LeaveSlot(CheckoutHandler* checkoutHandler) {
    CustomerPosition* slot = SlotAt(checkoutHandler, myCounterPositions);
    if (slot && slot->customer.get() == this) {
        slot->isOccupied = false;
        slot->customer = nullptr;
    }
    myCounterPositions = -1;
}

} // namespace game

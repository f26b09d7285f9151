#include "game/checkout/CheckoutHandler.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/core/Product.hpp"
#include "game/core/SavedRanges.hpp"
#include "game/core/SharedPref.hpp"
#include "game/customers/AsyncWaiter.hpp"
#include "game/customers/Customer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/progression/XPManager.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"
#include "game/frontend/LoadingScript.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace game {

namespace {

using engine::Ref;

constexpr const char* AnalyticsParameter = "_CheckoutHandler";
constexpr const char* AnalyticsValue = "Clicked";

void Play(SoundName sound) {
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound(sound);
}

void PlayState(Customer& customer, const char* state) {
    if (customer.agentAnimator) customer.agentAnimator->Play(state);
}

void SetActive(const Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

/// The visible bag: the parent object of a bag point.
engine::GameObject* BagOf(engine::Transform* bagT) {
    if (!bagT || !bagT->parent()) return nullptr;
    return bagT->parent()->gameObject();
}

void SetColliderEnabled(engine::GameObject* object, bool enabled) {
    if (auto* collider = object->GetComponent<engine::Collider>()) collider->SetEnabled(enabled);
}

} // namespace

// Null has two causes: the index is -1 or out of range, or the slot holds no customer. Callers
// have to test the result even while a sale runs.
Customer* CheckoutHandler::ServedCustomer() const {
    if (currentCustomer < 0 || currentCustomer >= static_cast<std::int32_t>(customerPositions.size())) return nullptr;
    return customerPositions[static_cast<std::size_t>(currentCustomer)].customer.get();
}

void CheckoutHandler::Update() {
    if (LoadingScript::ScreenIsUp()) return; // the loading screen takes every tap
    // A tap on a widget over the counter (a popup, the pause panel) is the widget's alone.
    if (const std::optional<engine::Vector2> at = engine::Input::worldPress()) CheckTouchOrMouse(*at);
}

void CheckoutHandler::CanPlaceAtCheckout(bool check) {
    canStart = check;
    SetActive(cam, check);
}

void CheckoutHandler::StartCheckout(PaymentState paymentState) { StartAsync(SaleRoutine(paymentState)); }

engine::Task CheckoutHandler::SaleRoutine(PaymentState paymentState) {
    if ((!canStart && !autoServe) || isStarted) co_return;
    totalPayableAmount = 0.0f;

    currentCustomer = -1;
    // Searched from the back: with slots 1 and 3 taken, slot 3 is served. The index is signed
    // because the loop ends when it drops to -1.
    for (std::int32_t s = static_cast<std::int32_t>(customerPositions.size()) - 1; s >= 0; --s) {
        if (customerPositions[static_cast<std::size_t>(s)].isOccupied) {
            currentCustomer = s;
            break;
        }
    }
    if (currentCustomer < 0) co_return;

    // Kept as a Ref because the customer can be destroyed while this routine waits; the test after
    // each wait relies on it.
    Ref<Customer> customer = ServedCustomer();
    if (!customer) {
        engine::Log::Warning("Queue slot " + std::to_string(currentCustomer) +
                             " is taken but its customer is gone; the slot is freed and no sale starts.");
        customerPositions[static_cast<std::size_t>(currentCustomer)].isOccupied = false;
        currentCustomer = -1;
        co_return;
    }

    // From here on this sale owns the counter; every other caller ends at the first test.
    isStarted = true;
    currentPaymentState = paymentState;
    engine::Log::Info(customer->name());

    // The saved value is read before it is set to 1 below, so the first sale shows the arrow and
    // later ones switch it off.
    SetActive(arrow, engine::Prefs::GetInt(ArrowActiveKey, 0) == 0);
    engine::Prefs::SetInt(ArrowActiveKey, 1);

    // Lay the items out one after another. The list is copied: it belongs to the customer.
    layingOut_ = true;
    // Counts arrivals for the whole sale. productCount cannot tell this, since scans lower it
    // while other items are still on their way.
    std::size_t laidOutCount = 0;
    const std::vector<Ref<engine::Transform>> items = customer->objT;
    for (std::size_t j = 0; j < items.size(); ++j) {
        const Ref<engine::Transform> item = items[j];
        if (!item) continue; // destroyed while in the bag: nothing to lay out
        if (parentObjT.empty() || !parentObjT[std::min(j, parentObjT.size() - 1)]) {
            engine::Log::Warning("The counter has no spot for item " + std::to_string(j) + " of " +
                                 customer->name() + "; it stays in the bag and is not charged.");
            continue;
        }
        if (j >= parentObjT.size())
            engine::Log::Warning("The counter has " + std::to_string(parentObjT.size()) + " item spots and " +
                                 customer->name() + " carries more; the extra items share the last spot.");
        // Items past the end use the last spot: with 3 spots, item 5 gets index min(5, 2) = 2.
        engine::Transform* spot = parentObjT[std::min(j, parentObjT.size() - 1)].get();

        item->gameObject()->SetActive(true);
        item->SetParent(spot, true);
        // Off during the flight, so a tap cannot hit the item before it has landed and been
        // counted in productCount.
        SetColliderEnabled(item->gameObject(), false);
        Play(SoundName::Placing);

        // Shared by the tween's callback and the wait's test, so the flag stays valid whichever of
        // them ends first.
        auto laidOut = std::make_shared<bool>(false);
        engine::Tween::Move(item.get(), spot->position(), 0.1f).SetLink(this).OnComplete([this, item, laidOut] {
            if (!item) return;
            SetColliderEnabled(item->gameObject(), true);
            if (auto* product = item->gameObject()->GetComponent<Product>()) product->canCheckout = true;
            if (auto* trail = item->gameObject()->GetComponentInChildren<engine::TrailRenderer>(true))
                trail->SetEnabled(false);
            ++productCount;
            *laidOut = true;
        });
        // An item destroyed in flight kills its tween; don't wait for it for ever. The wait is built
        // before it is awaited: a capturing temporary inside a co_await expression is not safe with
        // every compiler when the routine is destroyed while suspended there.
        std::function<bool()> laidOutOrGone = [laidOut, item] { return *laidOut || !item; };
        engine::Task waitForItem = AsyncWaiter::WaitUntilAsync(std::move(laidOutOrGone));
        co_await waitForItem;
        // Tested after each wait, before the customer is used again. Returning without AbandonSale
        // would leave isStarted set, and every later sale would be refused.
        if (!customer) {
            AbandonSale("the customer being served is gone");
            co_return;
        }
        if (*laidOut) ++laidOutCount;
    }
    // From here on, a scan that brings productCount to 0 is the last of the sale.
    layingOut_ = false;

    SetActive(Ref<engine::GameObject>(BagOf(customer->bagT.get())), false);
    // An empty sale is told by laidOutCount: productCount may also be 0 because everything was
    // scanned already.
    if (laidOutCount == 0) {
        EndEmptySale(*customer);
        co_return;
    }
    if (autoServe) {
        AutoCheckProduct();
    } else if (productCount == 0) {
        // Every item was scanned while the last ones were still being laid out.
        HoldOutPayment();
        // Those early scans got false from BillItem, so nobody has scheduled the payment yet.
        SchedulePayment();
    }
}

// Takes the same way out as a paid sale, without XP or credit. CallNextCustomers is what clears
// isStarted here, so it must not be left out.
void CheckoutHandler::EndEmptySale(Customer& customer) {
    engine::Log::Warning(customer.name() +
                         " has nothing on the counter to pay for; the sale ends and the counter is free.");
    SetActive(arrow, false);
    SendServedOut();
    CallNextCustomers();
    OfferNextDayWhenQueueEmpty();
}

void CheckoutHandler::AbandonSale(const char* why) {
    engine::Log::Warning(std::string("The sale at the counter is dropped: ") + why + ".");
    if (currentCustomer >= 0 && currentCustomer < static_cast<std::int32_t>(customerPositions.size())) {
        CustomerPosition& slot = customerPositions[static_cast<std::size_t>(currentCustomer)];
        slot.isOccupied = false;
        slot.customer = nullptr;
    }
    currentCustomer = -1;
    // The next sale only adds to this count. A leftover of 2 would keep its last scan from being
    // recognised, and the payment would never open.
    productCount = 0;
    layingOut_ = false;
    isStarted = false;
}

void CheckoutHandler::AutoCheckProduct() { StartAsync(AutoServeRoutine()); }

engine::Task CheckoutHandler::AutoServeRoutine() {
    Ref<Customer> customer = ServedCustomer();
    co_await engine::WaitMilliseconds{2000};

    if (customer) {
        const std::vector<Ref<engine::Transform>> items = customer->objT;
        for (const Ref<engine::Transform>& item : items) {
            if (item && customer) {
                SetColliderEnabled(item->gameObject(), false);
                const engine::Vector3 bag = bagT ? bagT->position() : item->position();
                engine::Tween::Move(item.get(), bag, 1.0f);
                engine::Tween::Scale(item.get(), engine::Vector3(0.0f), 1.0f);
                if (auto* product = item->gameObject()->GetComponent<Product>()) {
                    if (BillItem(*product)) SetActive(arrow, false);
                }
            }
            co_await engine::WaitMilliseconds{1000};
        }
    }
    co_await engine::WaitMilliseconds{2000};

    Play(SoundName::CheckOut);
    CompleteCheckout(totalPayableAmount);
}

bool CheckoutHandler::BillItem(Product& product) {
    // Each item is charged once, whoever scans it: the player, or the automatic serving beside them.
    if (!product.canCheckout) return false;
    product.canCheckout = false;
    totalPayableAmount += product.myCurrentPrice;
    if (total3DTxt) total3DTxt->text = MoneyFormat::Dollars(totalPayableAmount, "#.00");
    --productCount;
    Play(SoundName::ProductBill);
    // The last item of the sale, not merely the last one on the counter so far.
    if (productCount != 0 || layingOut_) return false;
    HoldOutPayment();
    return true;
}

void CheckoutHandler::HoldOutPayment() {
    // Cleared once per sale, when the last item is through, so that StartPayment can open the
    // panel for this customer.
    isPaymentStarted = false;
    if (Customer* customer = ServedCustomer()) {
        PlayState(*customer, "Give Card");
        SetActive(customer->cardG, currentPaymentState == PaymentState::card);
        SetActive(customer->cashG, currentPaymentState == PaymentState::cash);
    }
}

void CheckoutHandler::PutBackPayment() {
    if (!isStarted || !isPaymentStarted) return;
    HoldOutPayment();
}

void CheckoutHandler::SchedulePayment() {
    // Pending calls are dropped first, so two payments cannot be waiting at once.
    CancelInvoke();
    // The scanned item needs 1 s to fly into the bag and shrink to nothing, so it is switched off
    // as it gets there.
    Invoke(&CheckoutHandler::disableSelectedItem, 1.0f);
    Invoke(&CheckoutHandler::StartPayment, 7.0f);
}

void CheckoutHandler::disableSelectedItem() { SetActive(currentitemhit, false); }

void CheckoutHandler::StartPayment() {
    if (isPaymentStarted) return;
    Customer* customer = ServedCustomer();
    if (!isStarted || !customer) {
        engine::Log::Warning("No customer is being served at the counter; no payment panel opens.");
        return;
    }
    if (layingOut_ || productCount > 0) {
        // The total would miss the items still to come, and booking takes them all.
        engine::Log::Warning("Items of " + customer->name() + " are still to be scanned; the payment waits.");
        return;
    }
    // Set only after the checks above have passed, so a call refused because items were left can
    // be repeated later. Once it is set, a tap and the delayed call cannot both open a panel.
    isPaymentStarted = true;

    SetActive(customer->cardG, false);
    SetActive(customer->cashG, false);
    PlayState(*customer, "Idle");

    if (currentPaymentState == PaymentState::card) {
        if (cardPaymentCheckout) {
            cardPaymentCheckout->SetUI(totalPayableAmount);
            cardPaymentCheckout->gameObject()->SetActive(true);
        } else {
            engine::Log::Warning("The counter has no card panel to open.");
        }
        engine::Analytics::LogEvent("Enable_CardPaymentMethod", AnalyticsParameter, AnalyticsValue);
    } else {
        engine::Analytics::LogEvent("Enable_CashPaymentMethod", AnalyticsParameter, AnalyticsValue);
        // The customer hands over a whole amount 10 to 15 above the total.
        const float handed =
            static_cast<float>(static_cast<long long>(engine::Random::Range(totalPayableAmount + 10.0f,
                                                                            totalPayableAmount + 15.0f)));
        // With a total of 12.40 the draw lies between 22.40 and 27.40, and the cast drops the
        // cents, leaving 22 to 27. The change due is then 9.60 to 14.60.
        if (cashPaymentCheckout) {
            cashPaymentCheckout->SetUI(handed, totalPayableAmount);
            cashPaymentCheckout->gameObject()->SetActive(true);
        } else {
            engine::Log::Warning("The counter has no cash panel to open.");
        }
    }
}

bool CheckoutHandler::CompleteCheckout(float total) {
    if (!isStarted) {
        // A second confirmation of the same sale, or one with no sale at all, would credit the
        // cash, lower the shelves and grant XP again.
        engine::Log::Warning("No sale is in progress at the counter; nothing is booked.");
        return false;
    }
    // The sale's cash with its booking, whichever way it was paid, and before the XP, which is
    // flushed at once.
    engine::Prefs::SetFloat(SharedPref::Cash, SavedRanges::Cash.Read(SharedPref::Cash, 100.0f) + total);
    engine::Analytics::LogEvent("Customer_CompleteChecked", AnalyticsParameter, AnalyticsValue);
    if (total3DTxt) total3DTxt->text = "$00.00";

    // The scanned items. Each spot holds one; extra items beyond the spots share the last one.
    for (const Ref<engine::Transform>& spot : parentObjT) {
        if (!spot) continue;
        while (spot->childCount() > 0) {
            engine::Transform* child = spot->GetChild(0);
            child->SetParent(nullptr, true); // so the loop sees the next one at once
            engine::Destroy(child->gameObject());
        }
    }
    // The item in flight, if any, went with them.
    isClicked = false;

    SendServedOut();
    CallNextCustomers();

    if (parti) parti->Play();
    if (XPManager* xp = XPManager::Instance()) xp->GainXP(engine::math::TruncateToInt(total));

    OfferNextDayWhenQueueEmpty();
    return true;
}

void CheckoutHandler::SendServedOut() {
    // The slot being served, which need not be the last one: a customer may have left that one.
    if (currentCustomer < 0 || currentCustomer >= static_cast<std::int32_t>(customerPositions.size())) return;
    CustomerPosition& served = customerPositions[static_cast<std::size_t>(currentCustomer)];
    served.isOccupied = false;
    if (Customer* customer = served.customer.get()) {
        customer->TakeOffShelves();
        // Set before CallNextCustomers runs, which queues only customers in the atCounter state;
        // the one just served is meant to walk out.
        customer->customerState = CustomerState::goingOut;
        customer->CompleteCheckout();
    }
}

void CheckoutHandler::CallNextCustomers() {
    // All slots are emptied, not just the served one, so that the queue closes up. If slot 3 was
    // served and slot 2 was waiting, the customer from slot 2 can now take slot 3.
    for (CustomerPosition& slot : customerPositions) {
        slot.isOccupied = false;
        slot.customer = nullptr;
    }
    // Cleared before anyone is sent back to the counter, as SaleRoutine turns down a sale while it
    // is set.
    isStarted = false;

    // Those still waiting queue again, in the game manager's order; each takes the highest free slot at once.
    const std::vector<Ref<Customer>> waiting = GameManager::allCustomer();
    for (const Ref<Customer>& customer : waiting) {
        if (!customer || !customer->gameObject()->activeSelf()) continue;
        if (customer->customerState != CustomerState::atCounter || customer->inCheckout) continue;
        engine::Log::Info(customer->name() + " GoToCheckout1");
        customer->GoToCheckout(this);
    }
}

void CheckoutHandler::OfferNextDayWhenQueueEmpty() {
    // Meaningful only after CallNextCustomers has placed those still waiting; between its two
    // loops every slot is empty.
    const bool queueEmpty = std::all_of(customerPositions.begin(), customerPositions.end(),
                                        [](const CustomerPosition& slot) { return !slot.customer; });
    if (queueEmpty) {
        // The button routine is started either way; StartAsync serves when the counter's object is
        // inactive in the hierarchy.
        if (gameObject()->activeInHierarchy()) StartCoroutine(DelayOnNextdayBtn());
        else StartAsync(DelayOnNextdayBtn());
    }
}

engine::Task CheckoutHandler::DelayOnNextdayBtn() {
    co_await engine::WaitForSeconds{4.0f};
    // Looked up after the wait, so a day that ends during those 4 seconds still gets its button.
    if (LightingManager* lighting = LightingManager::Instance(); lighting && lighting->CanStart) {
        if (GameManager* gameManager = GameManager::Instance()) SetActive(gameManager->nextDayBtn, true);
    }
    engine::Log::Error(" enable Nextday btn");
}

void CheckoutHandler::CheckTouchOrMouse(engine::Vector2 screenPosition) {
    engine::Log::Error(" check touch mouse  ::  ");
    engine::Camera* camera = checkoutCamera.get();
    if (!camera || !camera->gameObject()->activeSelf()) return;

    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(screenPosition), hit) || !hit.collider) return;
    engine::GameObject* itemObject = hit.collider->gameObject();
    Product* product = itemObject->GetComponent<Product>();
    // SaleRoutine sets canCheckout when an item lands on its spot; until then a hit on it is
    // ignored.
    if (!product || !product->canCheckout) return;

    if (isClicked) return;
    // Set only after a product that can be scanned was hit, so a miss blocks nothing. The
    // shrinking tween clears it after 1 s, which spaces the player's scans at least that far
    // apart.
    isClicked = true;

    // Switched off at once, so the item cannot be hit and billed a second time on its way to the
    // bag.
    hit.collider->SetEnabled(false);
    engine::Transform* item = itemObject->transform();
    const engine::Vector3 bag = bagT ? bagT->position() : item->position();
    engine::Tween::Move(item, bag, 1.0f);
    engine::Tween::Scale(item, engine::Vector3(0.0f), 1.0f).SetLink(this).OnComplete([this] { isClicked = false; });
    currentitemhit = itemObject;

    const bool last = BillItem(*product);
    SetActive(arrow, false);
    // Only the player's scans need the timers; AutoServeRoutine gets the same answer from BillItem
    // but books the sale itself.
    if (last) SchedulePayment();
}

} // namespace game

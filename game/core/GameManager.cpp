#include "game/core/GameManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/StopRequest.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/SaneRange.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SharedPref.hpp"
#include "game/customers/AsyncWaiter.hpp"
#include "game/customers/Customer.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/localisation/SheetText.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <algorithm>

namespace game {

namespace {

constexpr const char* DefaultShopName = "CLOTH SHOP";

/// The storefront's words: the saved name, else the default one in the language shown; a name
/// typed in Arabic is shaped as any Arabic label is.
std::string ShopSignText() {
    if (!engine::Prefs::HasKey(SharedPref::MarketName)) return SheetText::Show(DefaultShopName);
    return engine::ArabicShaper::Shape(engine::Prefs::GetString(SharedPref::MarketName, DefaultShopName));
}

/// Upper case for ASCII and the accented Latin letters of Portuguese names; other text as is.
bool IsBlank(std::string_view text) {
    // Empty text also gives npos, so it counts as blank.
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string ToUpper(std::string_view text) {
    std::string upper(text);
    for (std::size_t i = 0; i < upper.size(); ++i) {
        auto c = static_cast<unsigned char>(upper[i]);
        if (c >= 'a' && c <= 'z') {
            upper[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < upper.size()) {
            // In UTF-8 these letters are two bytes led by 0xC3, and the capital's second byte is
            // 0x20 lower: "ã" (C3 A3) becomes "Ã" (C3 83). 0xB7 is the division sign and stays as
            // is. The extra step of i skips the second byte, and the text keeps its length.
            auto next = static_cast<unsigned char>(upper[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) upper[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return upper;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void SetButtonActive(engine::Button* button, bool active) {
    if (button) button->gameObject()->SetActive(active);
}

// The lock is a pair of flags, not a count: one LockPlayer(false) frees the player however many
// locks came before.
void LockPlayer(bool locked) {
    if (auto* fpc = PlayerHandler::FCP()) {
        fpc->canRotate = !locked;
        fpc->canMove = !locked;
    }
}

} // namespace

const std::vector<engine::Ref<Customer>>& GameManager::allCustomer() {
    // Static, so the returned reference stays valid when there is no manager.
    static const std::vector<engine::Ref<Customer>> none;
    GameManager* manager = Instance();
    return manager ? manager->customer : none;
}

void GameManager::Awake() {
    if (engine::Prefs::HasKey(SharedPref::shelfCount)) {
        // An edited save could ask for millions of units: more than the floor holds is never rebuilt.
        const engine::SaneRange<std::int32_t> room{0, std::max(maxAditionalShelfCount, 0)};
        const std::int32_t saved = engine::Prefs::GetInt(SharedPref::shelfCount);
        AditionalShelfCount = room.Check(SharedPref::shelfCount, saved, std::clamp(saved, room.lowest, room.highest));
        for (int i = 0; i < AditionalShelfCount; ++i) {
            if (!ShelfTemplate) {
                engine::Log::Error("GameManager: no shelf template to rebuild the added shelf units from");
                break;
            }
            if (engine::StopRequest::Raised()) {
                engine::Log::Warning("GameManager: stopping, so only " + std::to_string(i) + " of " +
                                     std::to_string(AditionalShelfCount) + " added shelf units were rebuilt");
                break;
            }
            engine::GameObject* copy = engine::Instantiate(ShelfTemplate.get());
            // The number keeps the unit's saved keys the same from start to start.
            copy->name += std::to_string(shelfParentHandlers.size() + 1);
            if (auto* unit = copy->GetComponentInChildren<ShelfParentHandler>(true)) shelfParentHandlers.push_back(unit);
            if (auto* mover = ObjectMover::Instance()) mover->movableObjects.push_back(copy);
        }
    }
    if (auto* ads = AdsManager::Instance()) ads->HideMrec();

    const bool named = engine::Prefs::HasKey(SharedPref::MarketName);
    for (const auto& object : enterShopName) SetActive(object, !named);
    if (shopName) shopName->text = ShopSignText();

    if (enterName) {
        enterName->onValueChanged.AddListener([self = engine::Ref<GameManager>(this)](std::string text) {
            GameManager* manager = self.get();
            if (!manager || !manager->enterName) return;
            const std::string upper = ToUpper(text);
            manager->enterName->SetTextWithoutNotify(upper);
            // A blank name is never saved: the entry would not be offered again on the next start.
            if (!IsBlank(upper)) engine::Prefs::SetString(SharedPref::MarketName, upper);
            if (manager->shopName) manager->shopName->text = ShopSignText();
        });
    }
}

void GameManager::Start() { StartCoroutine(Star()); }

void GameManager::ConfirmShopName() {
    const std::string typed = enterName ? enterName->text() : std::string();
    if (IsBlank(typed)) {
        SetActive(shopNameRefused, true);
        return;
    }
    engine::Prefs::SetString(SharedPref::MarketName, ToUpper(typed));
    if (shopName) shopName->text = ShopSignText();
    SetActive(shopNameRefused, false);
    for (const auto& object : enterShopName) SetActive(object, false);
}

engine::Task GameManager::Star() {
    co_await engine::WaitForSeconds{2.0f};
    // Takes the same path as opening by hand, so a shop saved as open also starts a customer pass.
    OpenCloseShop(SaveCodec::GetFlag(SharedPref::ShopOpenStatus));
}

void GameManager::OpenCloseShop(bool open) {
    SetActive(openSign, open);
    SetActive(closeSign, !open);
    // Passes already waiting poll this flag, so saving true lets them go on as well. Saving false
    // stops none of them; each holds before its next idle customer.
    SaveCodec::SetFlag(SharedPref::ShopOpenStatus, open);
    if (open) {
        engine::Prefs::SetInt(SharedPref::ShopOpenCloseTut, 1);
        // The counter tutorial is started at each opening until CanStartChecking has set this key
        // to 1.
        if (engine::Prefs::GetInt(SharedPref::CounterTut) != 1)
            if (auto* tutorial = TutorialManager::Instance()) tutorial->StartCounterTutorial();
        StartCustomerBehaviour();
    }
    engine::Analytics::LogEvent(std::string("Shop_OPen_Close :") + (open ? "True" : "False"), "_CheckoutHandler",
                                "Clicked");
}

void GameManager::StartCustomerBehaviour() {
    // Runs on across deactivation: a pass cut off mid-way would leave its customer claimed for good.
    StartAsync(CustomerPass());
}

engine::Task GameManager::CustomerPass() {
    // The list is walked by index and the customer fetched again after each wait, because the list
    // or the object may have changed in the meantime.
    for (std::size_t i = 0; i < customer.size(); ++i) {
        Customer* c = customer[i].get();
        if (!c || c->customerState != CustomerState::none || c->isDriven()) continue;
        co_await AsyncWaiter::WaitUntilAsync([] { return SaveCodec::GetFlag(SharedPref::ShopOpenStatus); });
        // Another pass may have taken this customer while we waited for the shop to open.
        c = i < customer.size() ? customer[i].get() : nullptr;
        // TryDrive comes last so that a customer who is no longer idle is not claimed. After a
        // successful claim, each path that still finds the customer must end in EndDrive, or later
        // passes would skip it.
        if (!c || c->customerState != CustomerState::none || !c->TryDrive()) continue;
        engine::Log::Info("StartCustomerBehaviour");
        c->gameObject()->SetActive(true);
        co_await c->ChangePlayer();
        if (i >= customer.size() || !customer[i]) continue;

        ShuffleShelfUnits();
        ShelfParentHandler* chosen = nullptr;
        // The search does not stop at the first match, so the last stocked unit in the shuffled
        // order wins: with A, B, C and goods in A and B, it is B. No goods anywhere leaves chosen
        // null.
        for (const auto& unit : shelfParentHandlers) {
            if (!unit) continue;
            for (const auto& shelf : unit->shelfHandlers)
                if (shelf && shelf->shelf.HasGoods()) chosen = unit.get();
        }
        c = i < customer.size() ? customer[i].get() : nullptr;
        if (!c) continue;
        if (!chosen) {
            c->gameObject()->SetActive(false);
            c->EndDrive();
            continue;
        }
        // The pass waits here, so the next customer is looked at only when this task has finished.
        co_await c->SetDemands(chosen, checkoutHandler.get());
        if (Customer* after = i < customer.size() ? customer[i].get() : nullptr) after->EndDrive();
    }
}

// Fisher-Yates shuffle, done in place, so the list's order means nothing to later readers. Range
// excludes its upper bound: with k = 3, r is 0 to 2 and that unit swaps with index 2, then k = 2
// settles index 1. Lists of 0 or 1 units are left alone.
void GameManager::ShuffleShelfUnits() {
    std::size_t k = shelfParentHandlers.size();
    while (k > 1) {
        const auto r = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(k)));
        --k;
        std::swap(shelfParentHandlers[r], shelfParentHandlers[k]);
    }
}

void GameManager::DropCurrentBox() {
    DeliveryBox* box = PlayerHandler::CurrentDeliveryBox();
    if (!box) return;
    engine::Analytics::LogEvent("Drop_PickedBox", "_GameManager", "Clicked");
    if (auto* sound = SoundManager::Instance()) sound->PlaySound(SoundName::ThrowBox);
    box->Drop();
    if (auto* player = PlayerHandler::Instance()) player->currentDeliveryBox = nullptr;
    SetButtonActive(UIHandler::DropBoxBtn(), false);
    SetButtonActive(UIHandler::DisposeBoxBtn(), false);
}

void GameManager::DisposeCurrentBox(engine::Transform* bin) {
    DeliveryBox* box = PlayerHandler::CurrentDeliveryBox();
    // Checked before anything changes, so a refused call leaves the player unlocked and the box in
    // hand.
    if (!box || !box->productAmount.isPlaced || !bin) return;
    engine::Analytics::LogEvent("DisPose_PickedBox", "_GameManager", "Clicked");
    if (auto* banner = InstructionHandler::Instance()) banner->HideInstruction();
    LockPlayer(true);
    box->transform()->SetParent(bin);
    if (auto* sound = SoundManager::Instance()) sound->PlaySound(SoundName::ThrowBox);
    engine::Tween::Scale(box->transform(), engine::Vector3(0.0f), 0.5f);
    // Moving and shrinking both take half a second, so the box vanishes as it reaches the bin.
    // Only the move carries the completion step.
    engine::Tween::Move(box->transform(), bin->position(), 0.5f)
        .OnComplete([boxRef = engine::Ref<DeliveryBox>(box)] {
            // Unlocks before looking at the box, so a box that is gone by now does not keep the
            // player locked.
            LockPlayer(false);
            DeliveryBox* thrown = boxRef.get();
            if (!thrown) return;
            thrown->gameObject()->SetActive(false);
            // Cleared only if it is still the thrown box; another one picked up by then stays
            // current.
            if (auto* player = PlayerHandler::Instance(); player && player->currentDeliveryBox.get() == thrown)
                player->currentDeliveryBox = nullptr;
        });

    // From here on the code runs at once, while the box is still flying and still the player's
    // current one. Hiding the buttons now prevents a second press during the flight.
    UIHandler::DisableInteractBtn();
    SetButtonActive(UIHandler::DropBoxBtn(), false);
    SetButtonActive(UIHandler::DisposeBoxBtn(), false);
    engine::Prefs::SetInt(SharedPref::DustbinTutorial, 1);
    if (engine::Prefs::GetInt(SharedPref::ShelfPriceSetTut) != 1)
        if (auto* tutorial = TutorialManager::Instance()) tutorial->StartPriceSettingTutorial();
    for (const auto& unit : shelfParentHandlers)
        if (unit)
            for (const auto& shelf : unit->shelfHandlers)
                if (shelf) shelf->CheckForHighlight();
}

void GameManager::CanStartChecking(bool check) {
    if (engine::GameObject* boxCam = PlayerHandler::BoxCam()) boxCam->SetActive(!check);
    // Set on leaving as well as on entering, and it keeps OpenCloseShop from starting the counter
    // tutorial again.
    engine::Prefs::SetInt(SharedPref::CounterTut, 1);
    if (auto* tutorial = TutorialManager::Instance())
        for (const auto& object : tutorial->CheckoutCounterTut) SetActive(object, false);
    if (CheckoutHandler* counter = checkoutHandler.get()) {
        counter->CanPlaceAtCheckout(check);
        counter->CancelInvoke();
    }
    SetActive(leaveCheckoutBtn, check);
    LockPlayer(check);
}

void GameManager::ssave() {
    engine::Prefs::SetInt(SharedPref::shelfCount, AditionalShelfCount);
    engine::Prefs::Save();
}

} // namespace game

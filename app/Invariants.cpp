#include "app/Invariants.hpp"

#include "app/PressableWidgets.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Text.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SharedPref.hpp"
#include "game/customers/Customer.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PendingDeliveryList.hpp"
#include "game/delivery/ProductsHandler.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shelves/GreenShelfBuyHandler.hpp"
#include "game/shelves/Shelf.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string_view>

namespace app {

namespace {

using engine::Prefs;
using game::SharedPref;

constexpr float StartingCash = 100.0f;
constexpr std::int32_t StartingLight = 50;
constexpr std::int32_t StartingBoosters = 3;
/// What one watched rewarded ad gives: cash, or light, or a delivery ended at once.
constexpr float RewardCash = 30.0f;
constexpr std::int32_t RewardLight = 10;
/// The pressable widgets are looked for this often, in frames.
constexpr long long PressCheckFrames = 30;
/// Missing store components are looked for again this often, in frames (at once on a scene change).
constexpr long long LookUpFrames = 60;
/// The player's room around the walkable ground, metres: its capsule's radius and a step.
constexpr float WorldMarginMetres = 0.75f;
constexpr const char* FellOutLine = "The player fell out of the world and is back at the door.";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Money(float value) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    s << value;
    return s.str();
}

/// The second of the two lines the localisation writes when a text cannot be translated.
bool IsLocalisationWhy(std::string_view text) {
    return text == "A text listed on the localisation manager no longer exists." ||
           StartsWith(text, "No translation row is attached for \"") || StartsWith(text, "The translation row of \"") ||
           text == "The localised text has no label to write into." || StartsWith(text, "The Arabic cell of \"");
}

/// One cause of a change of cash and light, with the changes it may have made.
struct Cause {
    std::string what;
    std::vector<std::pair<float, std::int32_t>> options; ///< (cash, light)
};

} // namespace

bool IsOwnErrorLine(const std::string& text) {
    static constexpr std::array<std::string_view, 11> exact{
        " check touch mouse  ::  ", " enable Nextday btn", "Starting Download...",
        "Could not find a '=' at the start of the CVS", "Was not able to download data or retrieve stale data.",
        "Database line did not fall into one of the expected categories.", "End Edit", "Showing MRec", "Hiding MRec",
        "Ads SDK initialised", " Day Off    False"};
    static constexpr std::array<std::string_view, 12> prefixes{
        "Deliverybox anim: ", "Day is", "...Download Error: ", "Using stale data version: ", "...Downloaded Data: ",
        "...Downloaded version: ", "Was not able to process data: ", "language = ", "Mrec Loaded: with: ",
        "time scale ", "Could not resolve all analytics dependencies: ", " Day Off    "};
    if (std::find(exact.begin(), exact.end(), text) != exact.end()) return true;
    for (std::string_view prefix : prefixes)
        if (StartsWith(text, prefix)) return true;
    // The music level, as a bare number.
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; });
}

Invariants::Invariants(engine::Engine& engine) : engine_(engine) {
    sceneListener_ = engine::SceneManager::activeSceneChanged().AddListener(
        [this](engine::SceneInfo, engine::SceneInfo) { sceneChanged_ = true; });
    lastPressable_ = engine::Time::unscaledTime();
    FindComponents();
    before_ = Snapshot();
    expectedItems_ = SavedItems();
}

Invariants::~Invariants() {
    if (engine::Engine::Current() == &engine_) engine::SceneManager::activeSceneChanged().RemoveListener(sceneListener_);
}

void Invariants::Break(std::string what) {
    if (!broken_.empty()) return;
    broken_ = std::move(what);
    brokenFrame_ = engine::Time::frameCount();
}

const std::string& Invariants::AfterFrame() {
    if (!broken_.empty()) return broken_;
    const double now = engine::Time::unscaledTime();
    CheckLog();
    CheckLoading(now);
    CheckPressable(now);
    CheckMoney(before_);
    CheckPlayer();
    FindComponents();
    before_ = Snapshot();
    return broken_;
}

void Invariants::Rebase() {
    FindComponents();
    before_ = Snapshot();
    expectedItems_ = SavedItems();
    itemsOffSince_.reset();
}

// --- The log ------------------------------------------------------------------------------

void Invariants::CheckLog() {
    const auto& lines = log_.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const engine::LogCapture::Line& line = lines[i];
        if (line.level == engine::LogLevel::Warning && line.text == FellOutLine)
            Break("the player left the world: \"" + line.text + "\"");
        if (line.level != engine::LogLevel::Error || IsOwnErrorLine(line.text)) continue;
        // A text that cannot be translated: its object's name, then why.
        if (i + 1 < lines.size() && lines[i + 1].level == engine::LogLevel::Error && IsLocalisationWhy(lines[i + 1].text)) {
            ++i;
            continue;
        }
        Break("an error was logged: \"" + line.text + "\"");
    }
    log_.Clear();
}

// --- Stuck screens ------------------------------------------------------------------------

void Invariants::CheckLoading(double now) {
    game::LoadingScript* screen = loading_.get();
    auto* group = screen ? screen->GetComponent<engine::CanvasGroup>() : nullptr;
    const bool up = group && screen->gameObject()->activeInHierarchy() && group->alpha > 0.0f;
    if (!up) {
        loadingSince_.reset();
        return;
    }
    if (!loadingSince_) {
        loadingSince_ = now;
        loadingFrame_ = engine::Time::frameCount();
    }
    if (now - *loadingSince_ <= InvariantStuckSeconds) return;
    std::string shown;
    if (engine::Text* text = screen->loadingProgress.get()) shown = " at \"" + text->text + "\"";
    Break("the loading screen has been up for " + std::to_string(static_cast<int>(InvariantStuckSeconds)) +
          " s since frame " + std::to_string(loadingFrame_) + shown + ": the scene change never ended");
}

void Invariants::CheckPressable(double now) {
    const long long frame = engine::Time::frameCount();
    if (frame - pressCheckedFrame_ < PressCheckFrames) return;
    pressCheckedFrame_ = frame;
    if (!PressableWidgets(engine_.GetService<engine::EventSystem>(), 1).empty()) {
        lastPressable_ = now;
        return;
    }
    if (now - lastPressable_ > InvariantStuckSeconds)
        Break("nothing on the screen has taken a press for " + std::to_string(static_cast<int>(InvariantStuckSeconds)) +
              " s: the player can only quit");
}

// --- Money and goods ----------------------------------------------------------------------

void Invariants::FindComponents() {
    const bool missing = !checkout_ || !laptop_ || !deliveries_ || !pricePanel_ || !loading_ || !ads_ || !player_;
    const long long frame = engine::Time::frameCount();
    if (!sceneChanged_ && (!missing || frame - lookedUpFrame_ < LookUpFrames)) return;
    sceneChanged_ = false;
    lookedUpFrame_ = frame;
    checkout_ = engine_.FindObjectOfType<game::CheckoutHandler>(true);
    laptop_ = engine_.FindObjectOfType<game::ProductsHandler>(true);
    deliveries_ = engine_.FindObjectOfType<game::PendingDelivery>(true);
    pricePanel_ = engine_.FindObjectOfType<game::ShelfItemPriceUIHandler>(true);
    loading_ = engine_.FindObjectOfType<game::LoadingScript>(true);
    ads_ = engine_.FindObjectOfType<game::AdsManager>(true);
    player_ = engine_.FindObjectOfType<engine::FirstPersonController>(true);
    unlockers_.clear();
    engine_.ForEachRoot([&](engine::GameObject* root) {
        for (game::GreenShelfBuyHandler* unlocker : root->GetComponentsInChildren<game::GreenShelfBuyHandler>(true))
            unlockers_.emplace_back(unlocker);
    });
    if (game::PendingDelivery* deliveries = deliveries_.get())
        for (const auto& box : deliveries->deliveryBoxes)
            if (const game::DeliveryBox* b = box.get())
                itemsPerBox_[static_cast<int>(b->productAmount.myProductType)] =
                    b->IsShelf ? 0 : static_cast<std::int32_t>(b->myObjects.size());
    worldKnown_ = false;
    engine_.ForEachRoot([&](engine::GameObject* root) {
        if (root->name != "Building") return;
        std::optional<engine::Bounds> ground;
        for (engine::Transform* child : root->transform()->children()) {
            if (child->gameObject()->name != "Floor" && child->gameObject()->name != "Pavement") continue;
            auto* collider = child->gameObject()->GetComponent<engine::Collider>();
            if (!collider) continue;
            const engine::Bounds b = collider->bounds();
            if (!ground) {
                ground = b;
            } else {
                ground->Encapsulate(b.min());
                ground->Encapsulate(b.max());
            }
        }
        if (!ground) return;
        worldKnown_ = true;
        worldMin_ = ground->min();
        worldMax_ = ground->max();
    });
}

std::int32_t Invariants::ItemsPerBox(int productType) const {
    const auto it = itemsPerBox_.find(productType);
    return it == itemsPerBox_.end() ? 0 : it->second;
}

Invariants::Before Invariants::Snapshot() {
    Before b;
    b.cash = Prefs::GetFloat(SharedPref::Cash, StartingCash);
    b.light = Prefs::GetInt(SharedPref::Light, StartingLight);
    b.boosters = Prefs::GetInt(SharedPref::BoosterAmount, StartingBoosters);
    if (game::CheckoutHandler* counter = checkout_.get()) {
        b.saleOpen = counter->isStarted;
        b.saleTotal = counter->totalPayableAmount;
        const std::int32_t slot = counter->currentCustomer;
        if (slot >= 0 && static_cast<std::size_t>(slot) < counter->customerPositions.size())
            if (game::Customer* served = counter->customerPositions[static_cast<std::size_t>(slot)].customer.get()) {
                b.servedCustomer = served;
                b.saleItems = static_cast<std::int32_t>(
                    std::count_if(served->objT.begin(), served->objT.end(), [](const auto& item) { return bool(item); }));
            }
    }
    if (game::ProductsHandler* laptop = laptop_.get(); laptop && !laptop->productAmounts.empty()) {
        Cart cart;
        cart.total = laptop->productTotalPrice;
        cart.lines = laptop->productAmounts.size();
        for (const game::ProductAmounts& line : laptop->productAmounts)
            cart.items += line.totalAmount * ItemsPerBox(static_cast<int>(line.myProductType));
        b.cart = cart;
    }
    if (game::PendingDelivery* deliveries = deliveries_.get()) {
        b.pendingLines = deliveries->productAmounts.size();
        const std::int32_t current = deliveries->currentIndex;
        if (current >= 0 && static_cast<std::size_t>(current) < deliveries->productAmounts.size())
            b.speedUpPrice = deliveries->productAmounts[static_cast<std::size_t>(current)].light;
    }
    b.speedUpSet = game::PendingDelivery::SpeedUpStatic;
    b.speedUpsSpent = game::PendingDelivery::SpeedUpsSpent;
    for (const auto& unlocker : unlockers_)
        if (const game::GreenShelfBuyHandler* u = unlocker.get()) b.unlockers[u] = {u->isBought, u->cash};
    if (game::ShelfItemPriceUIHandler* panel = pricePanel_.get()) b.priceLights = panel->lights;
    if (game::AdsManager* ads = ads_.get()) b.adShowing = ads->rewardedShowing();
    return b;
}

void Invariants::CheckMoney(const Before& before) {
    const float cash = Prefs::GetFloat(SharedPref::Cash, StartingCash);
    const std::int32_t light = Prefs::GetInt(SharedPref::Light, StartingLight);
    std::vector<Cause> causes;
    std::int32_t bought = 0;
    std::int32_t sold = 0;

    // A sale is booked when the customer being served is sent out: the counter is free again.
    game::CheckoutHandler* counter = checkout_.get();
    auto* served = static_cast<game::Customer*>(before.servedCustomer.get());
    if (before.saleOpen && counter && !counter->isStarted && served &&
        served->customerState == game::CustomerState::goingOut) {
        causes.push_back({"a sale of $" + Money(before.saleTotal), {{before.saleTotal, 0}}});
        sold += before.saleItems;
    }
    // An order is paid when the cart empties into the pending deliveries.
    game::ProductsHandler* laptop = laptop_.get();
    game::PendingDelivery* deliveries = deliveries_.get();
    if (before.cart && laptop && laptop->productAmounts.empty() && deliveries &&
        deliveries->productAmounts.size() == before.pendingLines + before.cart->lines) {
        // The whole cash as shown when the total equals it.
        const bool all = std::lround(before.cart->total * 100.0f) == std::lround(before.cash * 100.0f);
        causes.push_back({"an order of $" + Money(before.cart->total), {{all ? -before.cash : -before.cart->total, 0}}});
        bought += before.cart->items;
    }
    // A shelf unit bought with cash.
    for (const auto& unlocker : unlockers_) {
        const game::GreenShelfBuyHandler* u = unlocker.get();
        if (!u) continue;
        const auto it = before.unlockers.find(u);
        if (it != before.unlockers.end() && !it->second.first && u->isBought)
            causes.push_back({"a shelf unlocked for $" + Money(it->second.second), {{-it->second.second, 0}}});
    }
    // A price above the market paid in light, or a booster (which takes the light shown too, as
    // far as the player has it).
    const std::int32_t boosters = Prefs::GetInt(SharedPref::BoosterAmount, StartingBoosters);
    if (boosters == before.boosters - 1) {
        const std::int32_t taken = std::clamp(before.priceLights, 0, std::max(before.light, 0));
        causes.push_back({"a price boost for " + std::to_string(taken) + " light", {{0.0f, -taken}}});
    } else if (before.priceLights > 0 && pricePanel_ && pricePanel_->lights == 0) {
        causes.push_back(
            {"a price paid with " + std::to_string(before.priceLights) + " light", {{0.0f, 0}, {0.0f, -before.priceLights}}});
    }
    // A delivery ended at once with light: the flag that ends it at the next tick went up, or,
    // paid in the very frame of a tick, went up and was spent in that frame.
    const bool flagRaised = !before.speedUpSet && (game::PendingDelivery::SpeedUpStatic ||
                                                   game::PendingDelivery::SpeedUpsSpent > before.speedUpsSpent);
    if (flagRaised) {
        Cause speedUp{"a speed-up for " + std::to_string(before.speedUpPrice) + " light", {{0.0f, -before.speedUpPrice}}};
        if (before.adShowing) speedUp.options.push_back({0.0f, 0});
        causes.push_back(std::move(speedUp));
    }
    // The reward of a watched ad.
    if (before.adShowing) causes.push_back({"an ad's reward", {{0.0f, 0}, {RewardCash, 0}, {0.0f, RewardLight}}});

    // Some choice of each cause's options must add up to what changed.
    std::vector<std::pair<float, std::int32_t>> sums{{0.0f, 0}};
    for (const Cause& cause : causes) {
        std::vector<std::pair<float, std::int32_t>> next;
        for (const auto& sum : sums)
            for (const auto& option : cause.options) next.push_back({sum.first + option.first, sum.second + option.second});
        sums = std::move(next);
    }
    const float cashChange = cash - before.cash;
    const std::int32_t lightChange = light - before.light;
    const float tolerance = 0.005f + 1e-6f * std::abs(cash);
    const bool explained = std::any_of(sums.begin(), sums.end(), [&](const auto& sum) {
        return std::abs(sum.first - cashChange) <= tolerance && sum.second == lightChange;
    });
    if (!explained) {
        std::string why = causes.empty() ? std::string("nothing that pays or earns happened") : std::string();
        for (const Cause& cause : causes) why += (why.empty() ? "" : ", ") + cause.what;
        Break("cash went from $" + Money(before.cash) + " to $" + Money(cash) + " and light from " +
              std::to_string(before.light) + " to " + std::to_string(light) + " in a frame where " + why);
    }
    CheckItems(engine::Time::unscaledTime(), bought, sold);
}

std::optional<std::int64_t> Invariants::SavedItems() {
    if (itemsPerBox_.empty()) return std::nullopt;
    engine::KeyValueStore& store = Prefs::Store();
    if (store.Size() != keysSeen_) {
        keysSeen_ = store.Size();
        shelfKeys_.clear();
        for (const engine::StoreEntry& entry : store.Entries())
            if (entry.key.find(SharedPref::ShelfData) != std::string::npos &&
                entry.value.type == engine::StoreValueType::String)
                shelfKeys_.push_back(entry.key);
    }
    auto counted = [this](const std::string& key, const engine::StoreValue* value, auto count) -> std::int64_t {
        if (!value || value->type != engine::StoreValueType::String) return 0;
        Parsed& parsed = parsed_[key];
        if (parsed.text != value->stringValue || parsed.text.empty()) {
            parsed.text = value->stringValue;
            parsed.items = count(parsed.text);
        }
        return parsed.items;
    };
    std::int64_t items = 0;
    for (const std::string& key : shelfKeys_)
        items += counted(key, store.Find(key), [](const std::string& text) -> std::int64_t {
            const auto shelf = game::SaveCodec::Decode<game::Shelf>(text);
            return shelf.ok() ? std::max<std::int64_t>(shelf.value->currentItemIndex, 0) : 0;
        });
    items += counted(SharedPref::PendingDeliveries, store.Find(SharedPref::PendingDeliveries),
                     [this](const std::string& text) -> std::int64_t {
                         const auto saved = game::SaveCodec::Decode<game::PendingDeliveryList>(text);
                         if (!saved.ok()) return 0;
                         std::int64_t inBoxes = 0;
                         for (std::size_t i = 0; i < saved.value->list.size(); ++i) {
                             const game::ProductAmounts& line = saved.value->list[i];
                             std::int32_t used = i < saved.value->usedBoxes.size() ? saved.value->usedBoxes[i] : 0;
                             if (line.isPlaced && used == 0) used = 1; // a save from before the count
                             inBoxes += static_cast<std::int64_t>(std::max(line.totalAmount - std::max(used, 0), 0)) *
                                        ItemsPerBox(static_cast<int>(line.myProductType));
                         }
                         return inBoxes;
                     });
    return items;
}

void Invariants::CheckItems(double now, std::int32_t bought, std::int32_t sold) {
    const std::optional<std::int64_t> saved = SavedItems();
    if (!saved) return;
    if (!expectedItems_) {
        expectedItems_ = *saved;
        return;
    }
    *expectedItems_ += bought - sold;
    if (*saved == *expectedItems_) {
        itemsOffSince_.reset();
        return;
    }
    if (!itemsOffSince_) {
        itemsOffSince_ = now;
        itemsOffFrame_ = engine::Time::frameCount();
    }
    if (now - *itemsOffSince_ < InvariantItemSettleSeconds) return;
    const std::int64_t off = *saved - *expectedItems_;
    Break("the save holds " + std::to_string(*saved) + " items on shelves and in boxes, but the orders and sales leave " +
          std::to_string(*expectedItems_) + ": " + std::to_string(std::abs(off)) + (off > 0 ? " made" : " lost") +
          " since frame " + std::to_string(itemsOffFrame_));
}

// --- The player ---------------------------------------------------------------------------

void Invariants::CheckPlayer() {
    if (!worldKnown_) return;
    engine::FirstPersonController* player = player_.get();
    if (!player || !player->isActiveAndEnabled()) return;
    const engine::Vector3 p = player->transform()->position();
    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    const bool inside = finite && p.x >= worldMin_.x - WorldMarginMetres && p.x <= worldMax_.x + WorldMarginMetres &&
                        p.z >= worldMin_.z - WorldMarginMetres && p.z <= worldMax_.z + WorldMarginMetres &&
                        p.y >= worldMin_.y - 1.0f && p.y <= worldMax_.y + 5.0f;
    if (inside) return;
    std::ostringstream at;
    at << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    Break("the player is outside the world, at " + at.str());
}

// --- Restarts -----------------------------------------------------------------------------

void Invariants::BeforeRestart() { beforeRestart_ = Prefs::Store().Entries(); }

const std::string& Invariants::AfterRestart() {
    const std::vector<engine::StoreEntry> after = Prefs::Store().Entries();
    auto text = [](const engine::StoreValue& v) {
        switch (v.type) {
        case engine::StoreValueType::Int: return std::to_string(v.intValue) + " (int)";
        case engine::StoreValueType::Float: return std::to_string(v.floatValue) + " (float)";
        case engine::StoreValueType::String: return "\"" + v.stringValue.substr(0, 120) + "\" (string)";
        }
        return std::string();
    };
    auto same = [](const engine::StoreValue& a, const engine::StoreValue& b) {
        return a.type == b.type && a.intValue == b.intValue && a.floatValue == b.floatValue &&
               a.stringValue == b.stringValue;
    };
    std::size_t i = 0, j = 0;
    while (broken_.empty() && (i < beforeRestart_.size() || j < after.size())) {
        if (j == after.size() || (i < beforeRestart_.size() && beforeRestart_[i].key < after[j].key)) {
            Break("the restart lost the saved \"" + beforeRestart_[i].key + "\" = " + text(beforeRestart_[i].value));
        } else if (i == beforeRestart_.size() || after[j].key < beforeRestart_[i].key) {
            Break("the restart read back \"" + after[j].key + "\" = " + text(after[j].value) + ", which was not saved");
        } else {
            if (!same(beforeRestart_[i].value, after[j].value))
                Break("the restart read back \"" + after[j].key + "\" = " + text(after[j].value) + " instead of " +
                      text(beforeRestart_[i].value));
            ++i;
            ++j;
        }
    }
    beforeRestart_.clear();
    Rebase();
    return broken_;
}

} // namespace app

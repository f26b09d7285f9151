#pragma once

// What must hold at the end of every frame of any play, whatever the player does: the random
// player checks it after each of its frames, and a playtest line `invariants` turns the same
// checks on for a script, so a replay of the random player's script stops where it stopped.
//
//  - no loading screen stays up longer than 15 s of game time;
//  - something on screen takes a press within 15 s of game time;
//  - no error-level log line other than the game's own progress lines at that level;
//  - cash and light change only by a sale, an order, an ad's reward, a shelf unlock, a price
//    payment or a speed-up, and each by its amount;
//  - items are neither made nor lost: what was bought, less what was sold, is on the shelves
//    and in the boxes (lying, carried or still on their way), as saved;
//  - the player stays inside the store and on the pavement in front of it;
//  - a restart (flush, close, open) reads back every saved value as it was.

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/platform/KeyValueStore.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class EventSystem;
} // namespace engine

namespace engine {
class FirstPersonController;
}

namespace game {
class AdsManager;
class CheckoutHandler;
class GreenShelfBuyHandler;
class LoadingScript;
class PendingDelivery;
class ProductsHandler;
class ShelfItemPriceUIHandler;
} // namespace game

namespace app {

/// Longest a loading screen may stay up, or the screen may offer nothing to press, in game seconds.
inline constexpr double InvariantStuckSeconds = 15.0;
/// How long the saved item count may disagree with the ledger before it counts as a break, in
/// game seconds: a box emptied onto a shelf is saved with its shelf, and its delivery line at the
/// next countdown tick.
inline constexpr double InvariantItemSettleSeconds = 2.0;

/// True for an error-level line the game writes during normal play (its progress messages).
bool IsOwnErrorLine(const std::string& text);

class Invariants {
public:
    explicit Invariants(engine::Engine& engine);
    ~Invariants();
    Invariants(const Invariants&) = delete;
    Invariants& operator=(const Invariants&) = delete;

    /// Checks the frame that has just run; returns the first break found (kept: every later
    /// call returns it too), or an empty string while everything holds.
    const std::string& AfterFrame();
    /// Saved values changed outside play (a script's `set`): the ledgers start again from them.
    void Rebase();
    /// Notes every saved value before a restart reads them back.
    void BeforeRestart();
    /// Compares what the restart read back with what was noted; a difference is a break.
    const std::string& AfterRestart();

    const std::string& broken() const { return broken_; }
    /// The frame the break was found in; 0 while nothing broke.
    long long brokenFrame() const { return brokenFrame_; }

private:
    struct Cart {
        float total = 0.0f;
        std::int32_t items = 0;
        std::size_t lines = 0;
    };
    /// What the money ledger needs to know from before a frame.
    struct Before {
        float cash = 0.0f;
        std::int32_t light = 0;
        std::int32_t boosters = 0;
        bool saleOpen = false;           ///< the counter is serving someone
        engine::Ref<engine::Object> servedCustomer;
        float saleTotal = 0.0f;
        std::int32_t saleItems = 0;
        std::optional<Cart> cart;
        std::size_t pendingLines = 0;
        std::map<const void*, std::pair<bool, float>> unlockers; ///< bought, price
        std::int32_t priceLights = 0;
        bool speedUpSet = false;
        std::int32_t speedUpPrice = 0;
        long long speedUpsSpent = 0;
        bool adShowing = false;
    };

    void Break(std::string what);
    void CheckLog();
    void CheckLoading(double now);
    void CheckPressable(double now);
    void CheckMoney(const Before& before);
    void CheckItems(double now, std::int32_t bought, std::int32_t sold);
    void CheckPlayer();
    Before Snapshot();
    void FindComponents();
    /// Items on the shelves and in the boxes as saved; empty while the items a box holds are
    /// not known yet (the store has not been seen).
    std::optional<std::int64_t> SavedItems();
    std::int32_t ItemsPerBox(int productType) const;

    engine::Engine& engine_;
    engine::LogCapture log_{false};
    std::size_t logRead_ = 0;
    std::string broken_;
    long long brokenFrame_ = 0;

    Before before_;

    // The store's components, looked up again when gone.
    engine::Ref<game::CheckoutHandler> checkout_;
    engine::Ref<game::ProductsHandler> laptop_;
    engine::Ref<game::PendingDelivery> deliveries_;
    engine::Ref<game::ShelfItemPriceUIHandler> pricePanel_;
    engine::Ref<game::LoadingScript> loading_;
    engine::Ref<game::AdsManager> ads_;
    engine::Ref<engine::FirstPersonController> player_;
    std::vector<engine::Ref<game::GreenShelfBuyHandler>> unlockers_;
    long long lookedUpFrame_ = -1000;
    int sceneListener_ = 0;
    bool sceneChanged_ = true; ///< the store's components are looked up again at once

    std::map<int, std::int32_t> itemsPerBox_; ///< by product type, from the store's box templates
    std::vector<std::string> shelfKeys_;
    std::size_t keysSeen_ = 0;
    struct Parsed {
        std::string text;
        std::int64_t items = 0;
    };
    std::map<std::string, Parsed> parsed_; ///< saved records already counted, by key
    std::optional<std::int64_t> expectedItems_;
    std::optional<double> itemsOffSince_;
    long long itemsOffFrame_ = 0;

    std::optional<double> loadingSince_;
    long long loadingFrame_ = 0;
    double lastPressable_ = 0.0;
    long long pressCheckedFrame_ = -1000;

    bool worldKnown_ = false;
    engine::Vector3 worldMin_{0.0f};
    engine::Vector3 worldMax_{0.0f};

    std::vector<engine::StoreEntry> beforeRestart_;
};

} // namespace app

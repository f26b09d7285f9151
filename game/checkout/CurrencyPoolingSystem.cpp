/*
 * Shows notes and coins for a payment by reusing copies made in advance, and clears them away
 * afterwards. Start fills one queue per tag with inactive copies; GenerateSelectCurrency turns a
 * denomination index into a tag, and SpownFromPool moves the front copy to the back, so the one
 * handed out longest ago is reused first. SpawningOBject lists what the current payment shows.
 * After billing, that list passes to a sweep that runs on while the next payment may already be
 * filling a new one.
 */
#include "game/checkout/CurrencyPoolingSystem.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Task.hpp"
#include "engine/tween/Tween.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace game {

namespace {

engine::Ref<CurrencyPoolingSystem>& Current() {
    // Built on the first call, so it does not depend on the order in which static objects are
    // constructed.
    static engine::Ref<CurrencyPoolingSystem> current;
    return current;
}

/// Whether `object` is shown for the payment under way (the pool may hand a swept object out again).
bool ShownNow(const CurrencyPoolingSystem& pool, const engine::Ref<engine::GameObject>& object) {
    return std::find(pool.SpawningOBject.begin(), pool.SpawningOBject.end(), object) != pool.SpawningOBject.end();
}

/// Sweeps away what one payment showed. An object the pool hands out again meanwhile belongs to the
/// next payment and is left alone.
engine::Task SweepAway(CurrencyPoolingSystem* pool, std::vector<engine::Ref<engine::GameObject>> shown) {
    // Held as a Ref so that the test after each wait notices when the pool has been destroyed.
    engine::Ref<CurrencyPoolingSystem> self = pool;
    for (const engine::Ref<engine::GameObject>& object : shown) {
        // Waits before each object, so they set off one after another: the first at 0.1 s, the
        // second at 0.2 s.
        co_await engine::WaitForSeconds{0.1f};
        if (!self) co_return;
        if (!object || ShownNow(*self, object)) continue;
        const engine::Vector3 back =
            self->currencymoveBackPos ? self->currencymoveBackPos->position() : object->transform()->position();
        engine::Tween::Move(object->transform(), back, 0.3f).SetEase(engine::Ease::Linear);
    }
    for (const engine::Ref<engine::GameObject>& object : shown)
        if (object && !ShownNow(*self, object)) object->SetActive(false);
}

} // namespace

CurrencyPoolingSystem* CurrencyPoolingSystem::instance() { return Current().get(); }

void CurrencyPoolingSystem::Awake() { Current() = this; }

void CurrencyPoolingSystem::Start() {
    poolDictionary.clear();
    for (const Pool& pool : pools) {
        std::deque<engine::Ref<engine::GameObject>> objects;
        if (!pool.templateObject) {
            engine::Log::Warning("Currency pool \"" + pool.tag + "\" has no template object; it stays empty.");
        } else {
            for (std::int32_t i = 0; i < pool.size; ++i) {
                engine::GameObject* copy = engine::Instantiate(pool.templateObject.get(), transform());
                copy->SetActive(false);
                objects.push_back(copy);
            }
        }
        // The tag gets an entry even if its queue is empty, so SpownFromPool can tell a pool
        // without objects from an unknown tag.
        poolDictionary[pool.tag] = std::move(objects);
    }
}

engine::GameObject* CurrencyPoolingSystem::SpownFromPool(const std::string& tag, engine::Vector3 position,
                                                         engine::Quaternion /*rotation*/) {
    auto found = poolDictionary.find(tag);
    if (found == poolDictionary.end()) {
        engine::Log::Warning("pool with tag   " + tag + "  Does not exist");
        return nullptr;
    }
    auto& queue = found->second;
    while (!queue.empty() && !queue.front()) queue.pop_front(); // destroyed copies
    if (queue.empty()) {
        engine::Log::Warning("Currency pool \"" + tag + "\" has no objects left to show.");
        return nullptr;
    }
    engine::Ref<engine::GameObject> object = queue.front();
    queue.pop_front();
    // Off and on again, so its flight starts over.
    object->SetActive(false);
    object->SetActive(true);
    object->transform()->SetPosition(position);
    // Queued again while still on show, so a pool does not run dry. With 3 copies, the fourth
    // request takes the first copy away from its old place and shows it at the new one.
    queue.push_back(object);
    return object.get();
}

void CurrencyPoolingSystem::GenerateSelectCurrency(int num) {
    // The number is an index into tags: with 6 tags, 0 to 5 are valid.
    if (num < 0 || num >= static_cast<int>(tags.size())) {
        engine::Log::Warning("No currency pool for denomination " + std::to_string(num) + "; nothing is shown.");
        return;
    }
    const engine::Vector3 at = SpawnPosition ? SpawnPosition->position() : transform()->position();
    const engine::Quaternion turn = SpawnPosition ? SpawnPosition->rotation() : transform()->rotation();
    if (engine::GameObject* shown = SpownFromPool(tags[static_cast<std::size_t>(num)], at, turn))
        SpawningOBject.push_back(shown);
}

void CurrencyPoolingSystem::CurrencyBackMoveAfterBilling() {
    // Returns before the list is swapped out, so SpawningOBject still holds the objects and
    // ResetAllCurrency can hide them.
    if (!gameObject()->activeInHierarchy()) {
        engine::Log::Warning("The currency pool is inactive; the notes and coins are not swept away.");
        return;
    }
    // The list is handed to the sweep, so the next payment starts with nothing shown.
    std::vector<engine::Ref<engine::GameObject>> shown;
    shown.swap(SpawningOBject);
    StartCoroutine(SweepAway(this, std::move(shown)));
}

// Hides everything at once, without a flight. Objects already handed to a sweep are no longer in
// the list and are left to it.
void CurrencyPoolingSystem::ResetAllCurrency() {
    for (const auto& shown : SpawningOBject)
        if (shown) shown->SetActive(false);
    SpawningOBject.clear();
}

} // namespace game

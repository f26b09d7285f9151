#include "game/checkout/CurruncyMover.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/tween/Tween.hpp"
#include "game/checkout/CurrencyPoolingSystem.hpp"

namespace game {

void CurruncyMover::OnEnable() {
    CurrencyPoolingSystem* pool = CurrencyPoolingSystem::instance();
    if (!pool) return; // a template or a copy outside the till
    const auto& spots = Coin ? pool->CoinMovingPosList : pool->NoteMovingPosList;
    if (spots.empty()) {
        engine::Log::Warning(name() + " has no landing spot on the counter; it stays where it is shown.");
        return;
    }
    // The last spot of the list is never picked (with one spot, that one).
    const int index = engine::Random::Range(0, static_cast<int>(spots.size()) - 1);
    const auto& spot = spots[static_cast<std::size_t>(index)];
    targetPosition = spot ? spot->position() : transform()->position();
    const float angle = engine::Random::Range(min, max);

    // A recycled object may still be flying from its last showing.
    engine::Tween::Kill(transform());
    engine::Tween::Move(transform(), targetPosition, 1.0f).SetEase(engine::Ease::Linear);
    engine::Tween::Rotate(transform(), engine::Vector3(-90.0f, 0.0f, angle), 0.1f).SetEase(engine::Ease::Linear);
}

} // namespace game

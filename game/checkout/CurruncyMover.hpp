#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// On each note or coin: each time it is shown it flies to a random landing spot with a random turn.
class CurruncyMover : public engine::Component {
public:
    engine::Vector3 targetPosition{0.0f}; ///< where this object lands
    static constexpr float min = -45.0f;  ///< degrees
    static constexpr float max = 45.0f;   ///< degrees
    bool Coin = false;                    ///< a coin, else a note

    FIELDS(targetPosition, Coin)

    /// Picks a landing spot and turn, and starts the flight.
    void OnEnable() override;
};

} // namespace game

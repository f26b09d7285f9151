#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// On each look (child model) of a customer; the customer copies these when it takes the look.
class CustomerTransforms : public engine::Component {
public:
    engine::Ref<engine::Transform> bagT;   ///< where taken items are parented
    engine::Ref<engine::Transform> firstT; ///< where a taken item flies first
    engine::Ref<engine::GameObject> card;  ///< the card in the hand
    engine::Ref<engine::GameObject> cash;  ///< the cash in the hand

    FIELDS(bagT, firstT, card, cash)
};

} // namespace game

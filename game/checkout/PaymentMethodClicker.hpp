#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"

namespace engine {
class Camera;
}

namespace game {

/// On the card and cash a customer holds out: a tap on it hides it and invokes startCheckoutPayment.
class PaymentMethodClicker : public engine::Component {
public:
    engine::Event<> startCheckoutPayment;       ///< wired to the counter's StartPayment
    engine::Ref<engine::Camera> targetCamera;   ///< taps are cast through it

    FIELDS(startCheckoutPayment, targetCamera)

    /// Casts this frame's tap or click; a hit on this object hides it and invokes startCheckoutPayment.
    void Update() override;
};

} // namespace game

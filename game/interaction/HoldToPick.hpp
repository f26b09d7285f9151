#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/PointerHandler.hpp"

namespace engine {
class Image;
}

namespace game {

/// A press-and-hold control: fills while pressed and fires onFillComplete when full.
class HoldToPick : public engine::Component, public engine::PointerHandler {
public:
    static constexpr const char* HoldArrow = "HoldArrow"; ///< saved 1 once a hold has completed

    engine::Ref<engine::Image> fillImage; ///< its fill amount shows the progress
    float fillSpeed = 0.1f;               ///< fill per second while pressed
    float maxFillAmount = 1.0f;           ///< fill at which the hold is complete
    engine::Event<> onFillComplete;
    engine::Ref<engine::GameObject> arrow; ///< hint arrow

    FIELDS(fillImage, fillSpeed, maxFillAmount, onFillComplete, isFilling, arrow)

    /// Shows arrow unless "HoldArrow" is 1.
    void OnEnable() override;
    /// Releases the control.
    void OnDisable() override;
    /// Fills while pressed (else resets to 0); at full fill saves "HoldArrow", hides arrow, fires onFillComplete.
    void Update() override;

    /// The control was pressed.
    void OnPointerDown();
    /// The control was released.
    void OnPointerUp();
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    bool filling() const { return isFilling; }

private:
    bool isFilling = false; ///< the control is pressed
};

} // namespace game

#pragma once

#include "engine/core/Math.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/LayerMask.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/core/Singleton.hpp"

#include <vector>

namespace engine {
class Button;
} // namespace engine

namespace game {

class SaveLoadTransform;
class TutorialManager;

/// Picks up, moves, turns and sets down furniture. Looks for a movable object in a cone
/// around the view, offers it with the pick-up button, holds it in front of the camera at its
/// own height and tints it by whether it may be set down here.
class ObjectMover : public Singleton<ObjectMover> {
public:
    float distanceFromCamera = 3.0f;                   ///< reach for finding objects and the holding distance, metres
    engine::Ref<engine::GameObject> pickUpButton;      ///< pressing it calls PickUpObject (wired in the scene)
    engine::Ref<engine::Button> dropButton;            ///< sets the held object down
    engine::Ref<engine::Button> rotateLeftButton;      ///< visible exactly while an object is held
    engine::Ref<engine::Button> rotateRightButton;     ///< visible exactly while an object is held
    engine::Ref<engine::GameObject> selectedObject;    ///< the object offered or held, or none
    engine::Vector3 radius{0.5f};                      ///< half-extents of the blocking test's box, metres
    bool isTouchingOtherCollider = false;              ///< result of the last blocking test
    bool isObjectHeld = false;
    bool canCheckForCollisions = false;                ///< run the blocking test while holding (only it shows the drop button)
    std::vector<engine::Ref<engine::GameObject>> movableObjects; ///< every movable object
    engine::Color colorInsideBounds{0.0f, 1.0f, 0.0f, 1.0f};     ///< tint where the held object may be set down
    engine::Color colorOutsideBounds{1.0f, 0.0f, 0.0f, 1.0f};    ///< tint where it may not
    engine::Ref<engine::GameObject> midC;              ///< hidden while an object is held
    engine::Ref<engine::BoxCollider> boundary;         ///< the placement area (its axis-aligned bounds)
    engine::Ref<engine::MeshRenderer> selectedObjectRenderer; ///< renderer of the selected object, or none
    engine::LayerMask excludedLayers;                  ///< layers whose colliders block setting down
    std::vector<engine::Ref<engine::Collider>> colliders; ///< result of the last box overlap

    FIELDS(distanceFromCamera, pickUpButton, dropButton, rotateLeftButton, rotateRightButton, selectedObject, radius,
           isTouchingOtherCollider, isObjectHeld, canCheckForCollisions, movableObjects, colorInsideBounds,
           colorOutsideBounds, midC, boundary, selectedObjectRenderer, excludedLayers, colliders)

    /// The scene's mover, or null; unlike Instance() it never creates one.
    static ObjectMover* Existing() {
        if (ObjectMover* cached = cache_.get()) return cached;
        engine::Engine* engine = engine::Engine::Current();
        ObjectMover* found = engine ? engine->FindObjectOfType<ObjectMover>(true) : nullptr;
        if (found) cache_ = found;
        return found;
    }

    /// Collects the movable objects and binds the drop and rotate buttons.
    void Start() override;
    void Update() override;

    /// Takes the selected object in hand; nothing when none is selected.
    void PickUpObject();
    /// Sets the held object down where it floats and stores its place; refused while it may not be set down.
    void DropObject();
    /// Turns the held object by -10 degrees about its up axis.
    void RotateLeft();
    /// Turns the held object by +10 degrees about its up axis.
    void RotateRight();

    /// Whether the last blocking test allowed setting down (inside the area, nothing blocking).
    bool canSetDown() const { return canSetDown_; }
    /// Runs the blocking test for the held object now (also run every frame while holding).
    void CheckForCollisions();

private:
    void LookForMovableObject();
    bool InteractionAllowed() const;
    void Offer(engine::GameObject* object);
    void Withdraw(bool hideBanner = true);
    void MoveHeldObject();
    void Rotate(float degrees);
    void DisableHighlights();
    void SetButtonsForHolding(bool held);
    void Tint(const engine::Color& color);
    /// False when the held unit would stand on the queue or another unit's stand point, or leave
    /// its own shoppers no floor in front of it.
    bool LeavesRoomForCustomers() const;
    /// Rebuilds the nav mesh and gets agents out of the unit's new footprint.
    void AfterSetDown(engine::GameObject* object);

    bool canSetDown_ = false;
    bool offering_ = false; ///< the pick-up button is up for selectedObject
    mutable engine::Ref<TutorialManager> tutorial_; ///< the scene's tutorial, found on first use
};

} // namespace game

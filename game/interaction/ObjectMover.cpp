#include "game/interaction/ObjectMover.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/customers/Customer.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/interaction/SaveLoadTransform.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <cmath>

namespace game {

namespace {

constexpr const char* MovableTag = "Movable";
constexpr const char* PickUpInstruction = "Pick up this shelf.";
constexpr float TurnStepDegrees = 10.0f;
/// The blocking box stands on the object's base, lifted this much so the floor never counts.
constexpr float FloorClearanceMetres = 0.05f;
const engine::Color White{1.0f, 1.0f, 1.0f, 1.0f};
/// Room kept round a queue slot or a stand point: a customer's width and a little more.
constexpr float WalkwayMarginMetres = 0.45f;

// Null counts as not shown, and so does an object whose parent is inactive.
bool Shown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
void SetShown(engine::Button* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
}

// Walks the tree depth first and stops at an inactive object, so tagged children below it are not
// collected either.
void CollectTagged(engine::Transform* t, std::vector<engine::Ref<engine::GameObject>>& out) {
    engine::GameObject* object = t->gameObject();
    if (!object->activeInHierarchy()) return;
    if (object->CompareTag(MovableTag)) out.emplace_back(object);
    for (engine::Transform* child : t->children()) CollectTagged(child, out);
}

/// The held object follows the view, and looking down brings it onto the player: it is carried,
/// so it never pushes the player (through a wall and out of the world, or up onto itself).
void CarryWithPlayer(engine::Transform* held) {
    engine::Camera* camera = engine::Camera::main();
    if (auto* body = camera ? camera->GetComponentInParent<engine::CharacterController>() : nullptr) body->Carry(held);
}

// Climbs the parent chain from t. The root counts as part of itself, and a null t gives false.
bool IsPartOf(const engine::Transform* t, const engine::Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

} // namespace

void ObjectMover::Start() {
    if (engine::Engine* engine = engine::Engine::Current()) {
        // Objects added before the mover started (restored units) are kept; tagged ones join them.
        std::vector<engine::Ref<engine::GameObject>> tagged;
        engine->ForEachRoot([&](engine::GameObject* root) { CollectTagged(root->transform(), tagged); });
        for (auto& object : tagged) {
            // Compares by object identity, so a restored unit that also carries the tag is not
            // listed twice.
            bool known = false;
            for (const auto& m : movableObjects) known = known || m.get() == object.get();
            if (!known) movableObjects.push_back(std::move(object));
        }
    }
    SetShown(pickUpButton.get(), false);
    // The listeners hold a Ref rather than a bare this, so a click after the mover is destroyed
    // does nothing.
    const engine::Ref<ObjectMover> self(this);
    if (engine::Button* drop = dropButton.get())
        drop->onClick.AddListener([self] { if (self) self->DropObject(); });
    if (engine::Button* left = rotateLeftButton.get())
        left->onClick.AddListener([self] { if (self) self->RotateLeft(); });
    if (engine::Button* right = rotateRightButton.get())
        right->onClick.AddListener([self] { if (self) self->RotateRight(); });
}

void ObjectMover::Update() {
    if (!isObjectHeld) {
        CarryWithPlayer(nullptr);
        LookForMovableObject();
        return;
    }
    if (!selectedObject) return;
    CarryWithPlayer(selectedObject->transform());
    MoveHeldObject();
    if (canCheckForCollisions) CheckForCollisions();
}

// Picks the nearest listed object inside a cone around the view. The distance runs from the camera
// to the object's origin, and best shrinks with each match: with a reach of 3, an object at 2.5 m
// is replaced by a later one at 1.8 m. On equal distances the earlier entry stays.
void ObjectMover::LookForMovableObject() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const engine::Vector3 c = camera->transform()->position();
    const engine::Vector3 f = camera->transform()->forward();
    float best = distanceFromCamera;
    engine::GameObject* choice = nullptr;
    for (const auto& ref : movableObjects) {
        engine::GameObject* object = ref.get();
        if (!object || !object->activeInHierarchy()) continue;
        const engine::Vector3 to = object->transform()->position() - c;
        const float d = glm::length(to);
        // An object right at the camera has no direction; the zero vector makes the dot product 0,
        // so it fails the cone test instead of dividing by zero.
        const engine::Vector3 u = d > 1e-5f ? to / d : engine::Vector3(0.0f);
        // A dot product of 0.9 is about 26 degrees off the view axis.
        if (d < best && glm::dot(f, u) > 0.9f) {
            choice = object;
            best = d;
        }
    }
    if (choice && InteractionAllowed())
        Offer(choice);
    else
        // When another interactable took the aim, the banner is its own now and stays.
        Withdraw(!Shown(UIHandler::InteractHandObj()));
}

bool ObjectMover::InteractionAllowed() const {
    if (Shown(UIHandler::InteractHandObj())) return false;
    if (Shown(UIHandler::PriceUI())) return false;
    if (const ShelfItemPriceUIHandler* panel = UIHandler::ShelfItemPriceUI())
        if (Shown(panel->priceDone.get())) return false;
    if (!tutorial_) tutorial_ = engine::Engine::Current()->FindObjectOfType<TutorialManager>(true); // once, not every frame
    if (const TutorialManager* tutorial = tutorial_.get())
        if (Shown(tutorial->tutObj.get())) return false;
    const DeliveryBox* box = PlayerHandler::CurrentDeliveryBox();
    if (!box) return true;
    // A shelf box on its way into the hands turns into a unit that the mover takes: nothing else meanwhile.
    return box->Shelf.get() != nullptr && !box->IsLifting();
}

// Called every frame the same object stays chosen, so the early return keeps the highlight and
// banner from being switched again. For a new object, the previous offer is withdrawn first, which
// also clears its outline.
void ObjectMover::Offer(engine::GameObject* object) {
    if (selectedObject.get() == object) return;
    Withdraw();
    SetShown(pickUpButton.get(), true);
    selectedObject = object;
    offering_ = true;
    auto* placement = object->GetComponent<SaveLoadTransform>();
    // Without a SaveLoadTransform there is no renderer here, so the object can still be offered
    // and held but gets neither outline nor tint.
    selectedObjectRenderer = placement ? placement->MeshRenderer.get() : nullptr;
    if (engine::MeshRenderer* renderer = selectedObjectRenderer.get())
        if (auto* outline = renderer->gameObject()->GetComponent<engine::Outline>()) {
            engine::Log::Info("Enable Highlight");
            outline->SetEnabled(true);
        }
    InstructionHandler::Instance()->ShowInstruction(PickUpInstruction);
}

// Ends an offer. With nothing offered it returns before touching the banner, which may then belong
// to something else.
void ObjectMover::Withdraw(bool hideBanner) {
    // An offered object destroyed meanwhile still leaves its button and highlight to take down.
    if (!selectedObject && !offering_) return;
    offering_ = false;
    if (hideBanner) InstructionHandler::Instance()->HideInstruction();
    SetShown(pickUpButton.get(), false);
    selectedObject = nullptr;
    SetButtonsForHolding(false);
    DisableHighlights();
}

// Goes through the whole list instead of using selectedObject, because both callers have already
// cleared that reference.
void ObjectMover::DisableHighlights() {
    for (const auto& ref : movableObjects) {
        engine::GameObject* object = ref.get();
        if (!object) continue;
        auto* placement = object->GetComponent<SaveLoadTransform>();
        engine::MeshRenderer* renderer = placement ? placement->MeshRenderer.get() : nullptr;
        auto* outline = renderer ? renderer->gameObject()->GetComponent<engine::Outline>() : nullptr;
        if (!outline) continue;
        engine::Log::Info("Disable Highlight");
        outline->SetEnabled(false);
    }
}

// Hides the drop button but never shows it: after a pick-up it appears once CheckForCollisions has
// approved the spot.
void ObjectMover::SetButtonsForHolding(bool held) {
    if (!held) SetShown(dropButton.get(), false);
    SetShown(rotateLeftButton.get(), held);
    SetShown(rotateRightButton.get(), held);
}

// Keeps selectedObject from the offer and leaves its outline on; DropObject switches that off.
void ObjectMover::PickUpObject() {
    engine::GameObject* object = selectedObject.get();
    if (!object) return;
    InstructionHandler::Instance()->HideInstruction();
    SetShown(midC.get(), false);
    isObjectHeld = true;
    offering_ = false;
    // A result from an earlier hold must not count for this object.
    canSetDown_ = false;
    SetShown(pickUpButton.get(), false);
    SetButtonsForHolding(true);
    engine::Log::Info("Picked up object: " + object->name);
}

void ObjectMover::MoveHeldObject() {
    engine::Camera* camera = engine::Camera::main();
    engine::GameObject* object = selectedObject.get();
    if (!camera || !object) return;
    const engine::Vector3 c = camera->transform()->position();
    const engine::Vector3 f = camera->transform()->forward();
    engine::Transform* t = object->transform();
    // Height stays as it was, and the forward vector is not levelled, so looking down draws the
    // object nearer: with forward (0, -0.6, 0.8) and a distance of 3 it floats 2.4 m away
    // horizontally.
    t->SetPosition({c.x + f.x * distanceFromCamera, t->position().y, c.z + f.z * distanceFromCamera});
}

void ObjectMover::CheckForCollisions() {
    isTouchingOtherCollider = false;
    engine::GameObject* object = selectedObject.get();
    if (!object) return;
    engine::Transform* t = object->transform();
    const engine::Quaternion turn = t->rotation();
    // Centred on the base, the box would always reach into the floor; it stands on it instead.
    const engine::Vector3 centre = t->position() + turn * engine::Vector3(0.0f, radius.y + FloorClearanceMetres, 0.0f);
    colliders.clear();
    for (engine::Collider* collider :
         engine::Physics::OverlapBox(centre, radius, turn, engine::Physics::AllLayers, engine::QueryTriggerInteraction::Ignore))
        colliders.emplace_back(collider);

    for (const auto& ref : colliders) {
        const engine::Collider* collider = ref.get();
        if (!collider) continue;
        // The held object's own parts never block it.
        if (IsPartOf(collider->transform(), t)) continue;
        // Despite the name, excludedLayers lists the layers that do block; a collider on another
        // layer is ignored.
        if (!excludedLayers.Contains(collider->gameObject()->layer)) continue;
        isTouchingOtherCollider = true;
        break;
    }

    const engine::BoxCollider* area = boundary.get();
    // Tests the object's origin, not its footprint. Without a boundary this is false, so the spot
    // is refused.
    const bool inside = area && area->bounds().Contains(t->position());
    // The customer check comes last because it loops over slots and units and runs its own overlap
    // query; the first two conditions can spare that work.
    canSetDown_ = inside && !isTouchingOtherCollider && LeavesRoomForCustomers();
    SetShown(dropButton.get(), canSetDown_);
    Tint(canSetDown_ ? colorInsideBounds : colorOutsideBounds);
}

bool ObjectMover::LeavesRoomForCustomers() const {
    const engine::GameObject* object = selectedObject.get();
    if (!object) return false;
    const engine::Transform* t = object->transform();
    const engine::Quaternion back = glm::inverse(t->rotation());
    // Turns the point into the object's own axes, so the footprint test also holds for a rotated
    // unit; height is ignored. With a half-width of 0.5 the limit is 0.95: a slot 0.9 m to the
    // side is covered, one at 1.0 m is not.
    const auto covers = [&](const engine::Vector3& point) {
        const engine::Vector3 local = back * (point - t->position());
        return std::abs(local.x) < radius.x + WalkwayMarginMetres && std::abs(local.z) < radius.z + WalkwayMarginMetres;
    };
    // The queue and every other unit's stand point stay reachable.
    if (const GameManager* manager = GameManager::Instance()) {
        if (const CheckoutHandler* counter = manager->checkoutHandler.get())
            for (const CustomerPosition& slot : counter->customerPositions)
                if (slot.point && covers(slot.point->position())) return false;
        for (const auto& unit : manager->shelfParentHandlers) {
            // The held unit's own stand point travels with it and is judged separately below.
            if (!unit || !unit->point || IsPartOf(unit->transform(), t)) continue;
            if (covers(unit->point->position())) return false;
        }
    }
    // Its own shoppers need floor to stand on in front of it.
    if (const auto* unit = object->GetComponentInChildren<ShelfParentHandler>(true); unit && unit->point) {
        const engine::Vector3 stand = unit->point->position();
        const engine::BoxCollider* area = boundary.get();
        if (!area || !area->bounds().Contains(stand)) return false;
        // The sphere is centred 1 m up with a 0.45 m radius, so it spans 0.55 to 1.45 m above the
        // stand point and does not reach the floor. Colliders under a CharacterController are
        // passed over, since a character can walk away while a wall or shelf cannot.
        for (engine::Collider* hit : engine::Physics::OverlapSphere(stand + engine::Vector3(0.0f, 1.0f, 0.0f), WalkwayMarginMetres,
                                                                     excludedLayers, engine::QueryTriggerInteraction::Ignore))
            if (!IsPartOf(hit->transform(), t) && !hit->GetComponentInParent<engine::CharacterController>()) return false;
    }
    return true;
}

void ObjectMover::Tint(const engine::Color& color) {
    if (engine::MeshRenderer* renderer = selectedObjectRenderer.get()) renderer->material.color = color;
}

void ObjectMover::Rotate(float degrees) {
    engine::GameObject* object = selectedObject.get();
    if (!object) return;
    // No test runs here; the next Update or DropObject judges the new angle.
    object->transform()->Rotate({0.0f, degrees, 0.0f});
}

void ObjectMover::RotateLeft() { Rotate(-TurnStepDegrees); }
void ObjectMover::RotateRight() { Rotate(TurnStepDegrees); }

void ObjectMover::DropObject() {
    engine::GameObject* object = selectedObject.get();
    if (!isObjectHeld || !object) return;
    // The button is only up when setting down is allowed, but a press can arrive from elsewhere.
    if (canCheckForCollisions) {
        CheckForCollisions();
        if (!canSetDown_) {
            engine::Log::Warning("ObjectMover: " + object->name +
                                 " cannot be set down here (outside the store's placement area or touching something); it stays in hand");
            return;
        }
    }

    // The shelf box the unit came from is used up with the setting down, or nothing is set down:
    // a unit counted while its box stays unused would come again with the box after a restart.
    DeliveryBox* box = PlayerHandler::CurrentDeliveryBox();
    if (box && !box->Shelf) box = nullptr;
    if (box) {
        PendingDelivery* deliveries = PendingDelivery::Instance();
        if (!deliveries || !deliveries->MarkBoxUsed(box->productAmount.deliveryNum)) {
            engine::Log::Error("ObjectMover: the shelf box of " + object->name +
                               " cannot be marked used; the unit is not set down and stays in hand");
            return;
        }
        box->productAmount.isPlaced = true;
    }

    GameManager* manager = GameManager::Instance();
    if (auto* placement = object->GetComponent<SaveLoadTransform>()) {
        if (!placement->isPlaced && !placement->canCheck) {
            if (auto* unit = object->GetComponentInChildren<ShelfParentHandler>(true)) manager->shelfParentHandlers.emplace_back(unit);
            ++manager->AditionalShelfCount;
        }
        // Every key first, then the one flush of ssave: the count, the place and the box's use land together.
        placement->Save();
        placement->WriteTransform();
        manager->ssave();
        engine::Log::Info("Saved object state: " + object->name);
    } else {
        engine::Log::Error("ObjectMover: " + object->name + " has no SaveLoadTransform; its place is not kept");
        engine::Prefs::Save();
    }

    engine::Ref<engine::MeshRenderer> lastRenderer = selectedObjectRenderer;
    selectedObject = nullptr;
    DisableHighlights();

    InstructionHandler::Instance()->HideInstruction();
    isObjectHeld = false;
    canSetDown_ = false;
    SetButtonsForHolding(false);
    SetShown(midC.get(), true);
    if (engine::MeshRenderer* renderer = lastRenderer.get()) renderer->material.color = White;

    if (box) {
        if (PlayerHandler* player = PlayerHandler::Instance()) player->currentDeliveryBox = nullptr;
        engine::Destroy(box->gameObject());
        engine::Log::Info("Handled delivery box.");
    }
    engine::Log::Info("Dropped object.");
    AfterSetDown(object);
}

void ObjectMover::AfterSetDown(engine::GameObject* object) {
    engine::Engine* engine = engine::Engine::Current();
    engine::NavMesh* mesh = engine ? engine->FindService<engine::NavMesh>() : nullptr;
    if (!mesh) return;
    if (!mesh->Rebuild()) {
        engine::Log::Error("ObjectMover: the nav mesh could not be rebuilt after " + object->name + " was set down");
        return;
    }
    // Anyone standing where the unit now stands is put on the nearest free floor.
    engine->ForEachRoot([&](engine::GameObject* root) {
        for (engine::NavMeshAgent* agent : root->GetComponentsInChildren<engine::NavMeshAgent>()) {
            if (!agent->isActiveAndEnabled() || agent->followsObject) continue; // the player moves itself
            const engine::Vector3 at = agent->transform()->position();
            engine::NavMeshHit hit;
            if (!mesh->SamplePosition(at, hit, 5.0f)) continue;
            const engine::Vector2 off{hit.position.x - at.x, hit.position.z - at.z};
            if (glm::length(off) > 0.05f) agent->Warp(hit.position);
        }
    });
}

} // namespace game

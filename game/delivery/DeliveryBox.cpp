#include "game/delivery/DeliveryBox.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Outline.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/customers/Customer.hpp"
#include "game/core/SharedPref.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/interaction/SaveLoadTransform.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

namespace game {

namespace {

void SetHighlight(engine::Outline* outline, bool on) {
    if (outline) outline->SetEnabled(on);
}

/// True while the object mover holds a piece of furniture.
bool PlacingFurniture() {
    const ObjectMover* mover = ObjectMover::Existing();
    return mover && mover->isObjectHeld;
}

// Walking and turning are switched together; without a controller this does nothing.
void SetPlayerFree(bool free) {
    if (engine::FirstPersonController* fpc = PlayerHandler::FCP()) {
        fpc->canMove = free;
        fpc->canRotate = free;
    }
}

} // namespace

// Works depth first, setting an object before its children; a null object ends its branch.
void DeliveryBox::ChangeLayerRecursive(engine::GameObject* parent, int newLayer) {
    if (!parent) return;
    parent->layer = newLayer;
    for (engine::Transform* child : parent->transform()->children()) ChangeLayerRecursive(child->gameObject(), newLayer);
}

void DeliveryBox::Start() {
    ChangeLayerRecursive(gameObject(), LyingLayer);
    for (const auto& item : myObjects)
        if (engine::Transform* t = item.get()) t->gameObject()->SetActive(false);
    // A missing preference reads as 0, so product boxes glow until PickUpBox has stored 1. The
    // outline of a shelf box is left as it was set up.
    if (!IsShelf) SetHighlight(highlight.get(), engine::Prefs::GetInt(SharedPref::DeliveryTutorial, 0) != 1);
}

void DeliveryBox::Interact() {
    if (PlayerHandler::CurrentDeliveryBox()) return;
    // A unit being placed fills the hands as a box does; it would be left floating where it is.
    if (PlacingFurniture()) return;
    if (!IsShelf) InstructionHandler::Instance()->ShowInstruction("Pick up this box.");
    SetHighlight(highlight.get(), true);
    engine::Log::Info("Added Listener");
    engine::Button* hand = UIHandler::InteractHandBtn();
    if (!hand) return;
    hand->gameObject()->SetActive(true);
    engine::Ref<DeliveryBox> self(this);
    hand->onClick.AddListener([self, shelf = IsShelf] {
        if (DeliveryBox* box = self.get()) shelf ? box->PickUpShelfBox() : box->PickUpBox();
    });
}

void DeliveryBox::NonInteract() {
    if (!IsShelf) InstructionHandler::Instance()->HideInstruction();
    SetHighlight(highlight.get(), false);
}

bool DeliveryBox::HandsFree() const {
    // The hand button may be pressed after the hands were filled some other way.
    if (PlayerHandler::CurrentDeliveryBox()) {
        engine::Log::Warning("DeliveryBox: a box is already in hand; " + name() + " stays where it is");
        return false;
    }
    if (PlacingFurniture()) {
        engine::Log::Warning("DeliveryBox: a piece of furniture is being placed; set it down before picking up " + name());
        return false;
    }
    return true;
}

void DeliveryBox::PickUpBox() {
    if (!HandsFree()) return;
    PlayerHandler* player = PlayerHandler::Instance();
    engine::Transform* hold = player ? player->boxPosT.get() : nullptr;
    if (!hold) {
        engine::Log::Error("DeliveryBox: the player has no hold point (PlayerHandler.boxPosT); the box stays");
        return;
    }
    SoundManager::Instance()->PlaySound(SoundName::ItemPickAndGrab);
    if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = true;
    if (engine::Prefs::GetInt(SharedPref::DeliveryTutorial, 0) != 1)
        TutorialManager::Instance()->StartShelfSettingTutorial();
    engine::Prefs::SetInt(SharedPref::DeliveryTutorial, 1);
    SetPlayerFree(false);
    transform()->SetParent(hold, true);
    player->currentDeliveryBox = this;
    ChangeLayerRecursive(gameObject(), HeldLayer);

    engine::Tween::EulerAngles(transform(), hold->eulerAngles(), 0.2f);
    engine::Ref<DeliveryBox> self(this);
    lifting_ = true;
    engine::Tween::Move(transform(), hold->position(), 0.5f).OnComplete([self] {
        DeliveryBox* box = self.get();
        if (!box) return;
        box->lifting_ = false;
        if (engine::GameObject* open = box->opened.get()) open->SetActive(true);
        if (engine::GameObject* shut = box->closed.get()) shut->SetActive(false);
        SetPlayerFree(true);
        if (engine::Button* drop = UIHandler::DropBoxBtn())
            drop->gameObject()->SetActive(engine::Prefs::GetInt(SharedPref::DustbinTutorial, 0) == 1);
        SoundManager::Instance()->PlaySound(SoundName::OpenBox);
    });
    if (engine::CanvasGroup* controls = UIHandler::ControlsCG()) controls->alpha = 1.0f;
    UIHandler::DisableInteractBtn();
}

void DeliveryBox::PickUpShelfBox() {
    if (!HandsFree()) return;
    PlayerHandler* player = PlayerHandler::Instance();
    engine::Transform* hold = player ? player->boxPosT.get() : nullptr;
    if (!hold) {
        engine::Log::Error("DeliveryBox: the player has no hold point (PlayerHandler.boxPosT); the box stays");
        return;
    }
    // Its unit is set down only by using up the box; a box of no delivery line could never be.
    if (Shelf) {
        PendingDelivery* deliveries = PendingDelivery::Instance();
        if (!deliveries || !deliveries->CanUseBox(productAmount.deliveryNum)) {
            engine::Log::Error("DeliveryBox: " + name() + " names delivery line " +
                               std::to_string(productAmount.deliveryNum) +
                               ", which has no box left to use; it is not unpacked and stays where it is");
            return;
        }
    }
    SetPlayerFree(false);
    transform()->SetParent(hold, true);
    player->currentDeliveryBox = this;

    engine::Tween::EulerAngles(transform(), hold->eulerAngles(), 0.2f);
    engine::Ref<DeliveryBox> self(this);
    lifting_ = true;
    engine::Tween::Move(transform(), hold->position(), 0.5f).OnComplete([self] {
        DeliveryBox* box = self.get();
        if (!box) return;
        box->lifting_ = false;
        if (engine::GameObject* shut = box->closed.get()) shut->SetActive(false);
        SetPlayerFree(true);
        if (engine::GameObject* model = box->Box.get()) model->SetActive(false);
        box->InstaiateShelf();
    });
    UIHandler::DisableInteractBtn();
}

engine::GameObject* DeliveryBox::InstaiateShelf() {
    engine::GameObject* original = Shelf.get();
    PlayerHandler* player = PlayerHandler::Instance();
    if (!original || !player) {
        engine::Log::Error("DeliveryBox: a shelf box without a shelf template (Shelf) or player; no unit is made and the box stays in hand");
        return nullptr;
    }
    ObjectMover* mover = ObjectMover::Instance();
    if (mover->isObjectHeld) {
        // Taking the new unit would leave the held one floating wherever it is.
        engine::Log::Error("DeliveryBox: a piece of furniture is already in hand; no unit is made and the box stays in hand");
        return nullptr;
    }
    engine::Transform* body = player->transform();
    const engine::Vector3 position = body->position() + body->forward() * ShelfDistanceMetres;
    const engine::Quaternion rotation = body->rotation() * engine::math::Euler(0.0f, 180.0f, 0.0f);
    engine::GameObject* copy = engine::Instantiate(original, position, rotation);
    GameManager* manager = GameManager::Instance();
    copy->name += std::to_string(manager->shelfParentHandlers.size() + 1);
    mover->movableObjects.emplace_back(copy);

    // The unit arrives in hand; it counts as an added unit, and the box is used, only once it is set down.
    mover->selectedObject = copy;
    auto* placement = copy->GetComponent<SaveLoadTransform>();
    mover->selectedObjectRenderer = placement ? placement->MeshRenderer.get() : nullptr;
    mover->PickUpObject();
    return copy;
}

void DeliveryBox::Drop() {
    lifting_ = false;
    if (!productAmount.isPlaced)
        for (const auto& item : myObjects)
            if (engine::Transform* t = item.get()) t->gameObject()->SetActive(false);
    if (PlayerHandler::CurrentDeliveryBox() == this)
        if (PlayerHandler* player = PlayerHandler::Instance()) player->currentDeliveryBox = nullptr;
    transform()->SetParent(nullptr, true);
    if (engine::GameObject* open = opened.get()) open->SetActive(false);
    if (engine::GameObject* shut = closed.get()) shut->SetActive(true);
    UIHandler::DisableInteractBtn();
    if (auto* body = GetComponent<engine::Rigidbody>()) body->isKinematic = false;
    ChangeLayerRecursive(gameObject(), LyingLayer);
}

} // namespace game

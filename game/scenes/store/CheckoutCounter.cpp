#include "game/scenes/store/CheckoutCounter.hpp"

#include "engine/core/Camera.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/checkout/CurrencyPoolingSystem.hpp"
#include "game/checkout/CurruncyMover.hpp"
#include "game/customers/Customer.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/store/Parts.hpp"

#include <string>

namespace game::scene {

using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;

CheckoutCounter BuildCheckoutCounter(const StoreLayout& l) {
    CheckoutCounter built;
    const Vector3 at = l.counterPosition;
    const Vector3 size = l.counterSize;
    const float top = size.y;
    GameObject* object = MakeNode("Checkout Counter", nullptr, at);
    Transform* root = object->transform();
    auto* obstacle = object->AddComponent<engine::NavMeshObstacle>();
    obstacle->center = {0.0f, top * 0.5f, 0.0f};
    obstacle->size = size;
    MakeBlock("Counter Body", root, size, WoodColor, {0.0f, top * 0.5f, 0.0f});
    MakeSolid("Counter Top", root, Mesh::Box({size.x + 0.06f, 0.04f, size.z + 0.06f}),
              Material::Colored({0.25f, 0.25f, 0.28f, 1.0f}), {0.0f, top + 0.02f, 0.0f});
    auto* counter = object->AddComponent<CheckoutHandler>();
    built.counter = counter;
    counter->autoServe = l.autoServe;

    // The queue: slot 3 is at the counter, 2, 1 and 0 behind it.
    GameObject* queue = MakeNode("Queue", root);
    for (std::size_t i = 0; i < l.queueSlots.size(); ++i) {
        CustomerPosition slot;
        slot.point = MakeNode("Slot" + std::to_string(i + 1), queue->transform(), l.queueSlots[i] - at)->transform();
        counter->customerPositions.push_back(slot);
    }
    built.customerLook = MakeNode("Customer Look", root, {0.0f, 1.2f, 0.0f})->transform();

    // Where a served customer's items are laid out, in two rows on the counter.
    GameObject* spots = MakeNode("Spots", root);
    const int columns = (l.counterSpots + 1) / 2;
    for (int i = 0; i < l.counterSpots; ++i) {
        const float x = -0.75f + 0.36f * static_cast<float>(i % columns);
        const float z = i < columns ? 0.16f : -0.16f;
        counter->parentObjT.push_back(
            MakeNode("Spot" + std::to_string(i + 1), spots->transform(), {x, top + 0.12f, z})->transform());
    }
    GameObject* bag = MakeSolid("Bag", root, Mesh::Box({0.34f, 0.36f, 0.24f}), Material::Colored({0.8f, 0.65f, 0.42f, 1.0f}),
                                {-size.x * 0.5f + 0.25f, top + 0.18f, 0.0f});
    counter->bagT = bag->transform();

    GameObject* display = MakeSolid("Display", root, Mesh::Box({0.5f, 0.22f, 0.05f}), Material::Colored({0.1f, 0.1f, 0.12f, 1.0f}),
                                    {0.95f, top + 0.28f, 0.3f}, {-15.0f, 0.0f, 0.0f});
    counter->total3DTxt = MakeWorldText("Total Text", display->transform(), {0.0f, 0.0f, -0.03f}, "$00.00", 0.12f,
                                        {0.4f, 1.0f, 0.5f, 1.0f}, true);
    counter->arrow = MakePointer("Arrow", root, {0.0f, top + 0.75f, 0.0f});

    GameObject* effect = MakeNode("Sale Effect", root, {0.0f, top + 0.3f, 0.0f});
    counter->parti = effect->AddComponent<engine::ParticleEffect>();

    // The cash register: the player's way into checkout mode.
    GameObject* registerObject =
        MakeSolid("Cash Register", root, Mesh::RoundedBox({0.42f, 0.26f, 0.36f}, 0.03f), Material::Colored({0.2f, 0.22f, 0.25f, 1.0f}),
                  {size.x * 0.5f - 0.3f, top + 0.13f, -0.12f});
    AddBoxCollider(registerObject, {0.42f, 0.26f, 0.36f});
    MakeInteractable(registerObject, "Start checking out your customers.", true);
    // Over the cash register, where serving starts.
    built.counterPointer =
        MakePointer("Counter Pointer", root, {size.x * 0.5f - 0.3f, top + 1.0f, -0.12f}, {registerObject});

    // The checkout view: over the player's side of the counter, looking at the items and the customer.
    GameObject* cam = MakeNode("Checkout Camera", root, {-0.2f, top + 1.25f, -1.7f});
    cam->tag = "MainCamera";
    cam->transform()->LookAt(at + Vector3{-0.2f, top, 0.55f});
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->depth = 2.0f;
    camera->cullingMask = AllButHeldBox & ~(1u << HintLayer);
    camera->fieldOfView = 55.0f;
    counter->cam = cam;
    counter->checkoutCamera = camera;
    built.checkoutCamera = camera;
    cam->SetActive(false);

    // The till's notes and coins, flying onto the counter as the change is given back.
    GameObject* poolObject = MakeNode("Currency Pool", root);
    auto* pool = poolObject->AddComponent<CurrencyPoolingSystem>();
    GameObject* currencyTemplates = MakeNode("Currency Templates", poolObject->transform());
    currencyTemplates->SetActive(false);
    for (float value : l.denominations) {
        const bool coin = value < 1.0f;
        const std::string tag = DenominationLabel(value);
        GameObject* money =
            coin ? MakeSolid(tag, currencyTemplates->transform(), Mesh::Cylinder(0.016f, 0.004f, 12),
                             Material::Colored({0.85f, 0.7f, 0.3f, 1.0f}))
                 : MakeSolid(tag, currencyTemplates->transform(), Mesh::Box({0.15f, 0.004f, 0.07f}),
                             Material::Colored({0.45f, 0.7f, 0.45f, 1.0f}));
        money->AddComponent<CurruncyMover>()->Coin = coin;
        pool->pools.push_back(Pool{tag, money, l.currencyPoolSize});
        pool->tags.push_back(tag);
    }
    for (int i = 0; i < 4; ++i) {
        pool->NoteMovingPosList.push_back(
            MakeNode("Note Spot" + std::to_string(i + 1), poolObject->transform(),
                     {0.25f + 0.18f * static_cast<float>(i), top + 0.01f, -0.28f})
                ->transform());
        pool->CoinMovingPosList.push_back(
            MakeNode("Coin Spot" + std::to_string(i + 1), poolObject->transform(),
                     {0.3f + 0.1f * static_cast<float>(i), top + 0.01f, -0.1f})
                ->transform());
    }
    pool->SpawnPosition = MakeNode("Spawn Position", poolObject->transform(), {size.x * 0.5f - 0.3f, top + 0.3f, -0.12f})->transform();
    pool->currencymoveBackPos =
        MakeNode("Till Drawer", poolObject->transform(), {size.x * 0.5f - 0.3f, top + 0.05f, -0.3f})->transform();
    return built;
}

} // namespace game::scene

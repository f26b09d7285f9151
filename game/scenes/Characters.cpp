#include "game/scenes/Characters.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/animation/HumanoidRig.hpp"
#include "engine/core/Camera.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/checkout/PaymentMethodClicker.hpp"
#include "game/customers/Customer.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"
#include "game/customers/CustomerTransforms.hpp"
#include "game/scenes/Primitives.hpp"

#include <array>
#include <string>

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr std::array<Color, 10> Shirts{{{0.85f, 0.2f, 0.2f, 1}, {0.2f, 0.45f, 0.85f, 1}, {0.25f, 0.7f, 0.3f, 1},
                                         {0.95f, 0.8f, 0.2f, 1}, {0.6f, 0.3f, 0.75f, 1}, {0.95f, 0.55f, 0.15f, 1},
                                         {0.9f, 0.9f, 0.9f, 1}, {0.2f, 0.2f, 0.25f, 1}, {0.3f, 0.75f, 0.75f, 1},
                                         {0.9f, 0.45f, 0.6f, 1}}};
constexpr std::array<Color, 5> Trousers{{{0.15f, 0.2f, 0.4f, 1}, {0.25f, 0.25f, 0.28f, 1}, {0.45f, 0.35f, 0.25f, 1},
                                          {0.1f, 0.1f, 0.12f, 1}, {0.35f, 0.45f, 0.3f, 1}}};
constexpr std::array<Color, 4> Skins{{{0.96f, 0.8f, 0.69f, 1}, {0.87f, 0.67f, 0.5f, 1}, {0.63f, 0.45f, 0.3f, 1},
                                       {0.42f, 0.29f, 0.2f, 1}}};
constexpr std::array<Color, 4> Hairs{{{0.1f, 0.07f, 0.05f, 1}, {0.45f, 0.3f, 0.15f, 1}, {0.85f, 0.7f, 0.35f, 1},
                                       {0.55f, 0.55f, 0.55f, 1}}};

/// Below this many pixels of bounding radius a body part takes its far mesh. Parts are long
/// and thin or small and round, so their far meshes hold their outline well past the
/// products' ten pixels: a customer queuing or by the back shelves is drawn with them.
constexpr float PartFarBelowPixels = 32.0f;

/// A body part; `far` is the simpler mesh drawn while the part looks small on screen.
GameObject* Part(const char* name, Transform* bone, std::shared_ptr<const Mesh> mesh, Color color, Vector3 at,
                 std::shared_ptr<const Mesh> far = nullptr) {
    GameObject* part = MakeSolid(name, bone, std::move(mesh), Material::Colored(color), at);
    auto* renderer = part->GetComponent<engine::MeshRenderer>();
    renderer->farMesh = std::move(far);
    renderer->farBelowPixels = PartFarBelowPixels;
    return part;
}

/// One look: a figure on its own rig, and what the customer takes over from it.
CustomerTransforms* BuildLook(Transform* customer, int customerIndex, int lookIndex, const CustomerWiring& wiring,
                              const std::string& avatar) {
    const int seed = customerIndex * 7 + lookIndex * 3;
    const Color shirt = Shirts[static_cast<std::size_t>(seed) % Shirts.size()];
    const Color trousers = Trousers[static_cast<std::size_t>(seed / 2 + lookIndex) % Trousers.size()];
    const Color skin = Skins[static_cast<std::size_t>(customerIndex + lookIndex * 2) % Skins.size()];
    const Color hair = Hairs[static_cast<std::size_t>(seed / 3) % Hairs.size()];
    const float height = 1.66f + 0.06f * static_cast<float>((customerIndex + lookIndex) % 4);
    const float build = 0.92f + 0.06f * static_cast<float>((seed + 1) % 3); // shoulder width factor

    GameObject* look = MakeNode("Look" + std::to_string(lookIndex + 1), customer);
    auto* rig = look->AddComponent<engine::HumanoidRig>();
    rig->avatar = avatar;
    Transform* hips = engine::HumanoidRig::CreateSkeleton(look->transform(), height);
    Transform* spine = hips->Find("Spine");
    Transform* head = spine->Find("Head");
    Transform* leftArm = spine->Find("LeftArm");
    Transform* rightArm = spine->Find("RightArm");
    Transform* leftLeg = hips->Find("LeftLeg");
    Transform* rightLeg = hips->Find("RightLeg");

    const float legLength = 0.53f * height - 0.04f;
    const float armLength = 0.36f * height;
    const Vector3 pelvis(0.3f * build, 0.18f, 0.2f), torso(0.36f * build, 0.3f * height, 0.21f), hairSize(0.23f, 0.08f, 0.23f);
    // Each segment more costs triangles for every customer in view, so parts take the fewest
    // that keep their outline at the counter: two a rounded edge for the pelvis and torso, one
    // for the hair and shoes (a few pixels round even there), twelve round the face, eight round
    // the limbs and hands.
    Part("Pelvis", hips, Mesh::RoundedBox(pelvis, 0.05f, 2), trousers, {0.0f, 0.02f, 0.0f}, Mesh::RoundedBox(pelvis, 0.05f, 1));
    Part("Torso", spine, Mesh::RoundedBox(torso, 0.06f, 2), shirt, {0.0f, 0.15f * height, 0.0f},
         Mesh::RoundedBox(torso, 0.06f, 1));
    Part("Face", head, Mesh::Sphere(0.11f, 12), skin, {0.0f, 0.1f, 0.0f}, Mesh::Sphere(0.11f, 8));
    Part("Hair", head, Mesh::RoundedBox(hairSize, 0.035f, 1), hair, {0.0f, 0.19f, -0.01f}, Mesh::Box(hairSize));
    Part("Nose", head, Mesh::Box({0.03f, 0.04f, 0.04f}), Tint(skin, -0.15f), {0.0f, 0.09f, 0.11f});
    // A limb's ends sit in the torso or pelvis and under the hand or in the shoe: two rings an
    // end near, one far.
    for (Transform* arm : {leftArm, rightArm}) {
        Part("Sleeve", arm, Mesh::Capsule(0.05f, armLength, 8, 2), shirt, {0.0f, -armLength * 0.5f, 0.0f},
             Mesh::Capsule(0.05f, armLength, 6, 1));
        Part("Hand", arm, Mesh::Sphere(0.045f, 8), skin, {0.0f, -armLength, 0.0f}, Mesh::Sphere(0.045f, 6));
    }
    for (Transform* leg : {leftLeg, rightLeg}) {
        Part("Trouser", leg, Mesh::Capsule(0.07f, legLength, 8, 2), trousers, {0.0f, -legLength * 0.5f, 0.0f},
             Mesh::Capsule(0.07f, legLength, 6, 1));
        const Vector3 shoe(0.1f, 0.07f, 0.22f);
        Part("Shoe", leg, Mesh::RoundedBox(shoe, 0.03f, 1), {0.12f, 0.1f, 0.1f, 1.0f}, {0.0f, -legLength - 0.01f, 0.05f},
             Mesh::Box(shoe));
    }

    // The shopping bag hangs from the left hand; taken items go into it.
    GameObject* bag = MakeSolid("Bag", leftArm, Mesh::Box({0.26f, 0.28f, 0.14f}),
                                Material::Colored({0.78f, 0.62f, 0.4f, 1.0f}), {0.0f, -armLength - 0.14f, 0.0f});
    GameObject* bagT = MakeNode("BagT", bag->transform(), {0.0f, 0.04f, 0.0f});
    bag->SetActive(false);

    // The card and the cash are held out in the right hand; a tap on either opens the payment.
    Transform* hand = MakeNode("HandPoint", rightArm, {0.0f, -armLength - 0.02f, 0.05f})->transform();
    auto holdOut = [&](const char* name, Vector3 size, Color color) {
        GameObject* thing = MakeSolid(name, hand, Mesh::Box(size), Material::Colored(color));
        // Bigger than the thing itself, so a tap near it counts.
        AddBoxCollider(thing, {0.22f, 0.22f, 0.22f});
        auto* clicker = thing->AddComponent<PaymentMethodClicker>();
        clicker->targetCamera = wiring.checkoutCamera;
        if (wiring.counter) clicker->startCheckoutPayment.AddPersistentListener(wiring.counter, &CheckoutHandler::StartPayment);
        thing->SetActive(false);
        return thing;
    };
    GameObject* card = holdOut("Card", {0.086f, 0.054f, 0.006f}, {0.15f, 0.3f, 0.75f, 1.0f});
    GameObject* cash = holdOut("Cash", {0.15f, 0.07f, 0.01f}, {0.35f, 0.65f, 0.35f, 1.0f});

    GameObject* firstT = MakeNode("FirstT", look->transform(), {0.0f, 0.62f * height, 0.3f});

    auto* parts = look->AddComponent<CustomerTransforms>();
    parts->bagT = bagT->transform();
    parts->firstT = firstT->transform();
    parts->card = card;
    parts->cash = cash;
    return parts;
}

} // namespace

Customer* BuildCustomer(int index, Transform* parent, const StoreLayout& layout, const CustomerWiring& wiring) {
    const Vector3 start = layout.customerStart + layout.customerSpacing * static_cast<float>(index);
    GameObject* object = MakeNode("Customer" + std::to_string(index + 1), parent, start);
    object->tag = "Customer";

    auto* agent = object->AddComponent<engine::NavMeshAgent>();
    agent->speed = layout.customerSpeed;
    agent->radius = 0.3f;
    agent->height = 1.8f;
    agent->acceleration = 10.0f;
    agent->angularSpeed = 360.0f;

    MakePersonBody(object->transform(), agent->radius, agent->height);

    auto* animator = object->AddComponent<engine::Animator>();
    animator->controller = engine::AnimatorController::Humanoid();

    auto* customer = object->AddComponent<Customer>();
    customer->agent = agent;
    customer->agentAnimator = animator;
    customer->look = wiring.look;
    for (int k = 0; k < layout.looksPerCustomer; ++k) {
        const std::string avatar = object->name + "Look" + std::to_string(k + 1);
        CustomerTransforms* look = BuildLook(object->transform(), index, k, wiring, avatar);
        customer->CTS.push_back(look);
        customer->avatars.push_back(avatar);
        if (k > 0) look->gameObject()->SetActive(false);
    }
    // Until its first look change the customer wears its first look.
    if (!customer->CTS.empty()) {
        CustomerTransforms* first = customer->CTS.front().get();
        customer->bagT = first->bagT;
        customer->firstT = first->firstT;
        customer->cardG = first->card;
        customer->cashG = first->cash;
    }
    // No avatar yet: the animator drives whichever look is shown until the first look change
    // names one, so the moment between two looks (none shown) is not mistaken for a missing rig.
    object->SetActive(false);
    return customer;
}

std::vector<Customer*> BuildCustomers(const StoreLayout& layout, const CustomerWiring& wiring) {
    GameObject* holder = GameObject::Create("Customers");
    std::vector<Customer*> customers;
    for (int i = 0; i < layout.customers; ++i) customers.push_back(BuildCustomer(i, holder->transform(), layout, wiring));
    return customers;
}

} // namespace game::scene

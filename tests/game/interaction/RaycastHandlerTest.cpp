#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/interaction/IInteractable.hpp"
#include "game/interaction/RaycastHandler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

/// Records its calls; offers the hand button on Interact like a real interactable, and notes
/// whether the ray had already withdrawn it when NonInteract arrives.
class Probe : public game::IInteractable {
public:
    std::vector<std::string>* calls = nullptr;

    void Interact() override {
        calls->push_back(name() + " Interact");
        if (Button* hand = game::UIHandler::InteractHandBtn()) {
            hand->gameObject()->SetActive(true);
            hand->onClick.AddListener([] {});
        }
    }
    void NonInteract() override {
        Button* hand = game::UIHandler::InteractHandBtn();
        const bool handUp = hand && (hand->gameObject()->activeSelf() || hand->onClick.ListenerCount() > 0);
        calls->push_back(name() + (handUp ? " NonInteract with hand up" : " NonInteract"));
    }
};

class InteractionRay : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    std::vector<std::string> calls;
    Button* hand = nullptr;
    Camera* camera = nullptr;
    game::RaycastHandler* ray = nullptr;

    void SetUp() override {
        GameObject* hud = GameObject::Create("HUD");
        hand = GameObject::Create("Hand", hud->transform())->AddComponent<Button>();
        hand->gameObject()->SetActive(false);
        auto* ui = hud->AddComponent<game::UIHandler>();
        ui->interactHandBtn = hand;

        GameObject* player = GameObject::Create("Player");
        camera = GameObject::Create("Camera", player->transform())->AddComponent<Camera>();
        ray = player->AddComponent<game::RaycastHandler>();
        ray->playerCamera = camera;
    }

    /// A 0.2-unit cube whose near face is `distance` ahead of the camera along +Z (x offsets it sideways).
    GameObject* Thing(const std::string& name, float distance, float x = 0.0f, bool interactable = true) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition({x, 0.0f, distance + 0.1f});
        go->AddComponent<BoxCollider>()->size = Vector3(0.2f);
        if (interactable) go->AddComponent<Probe>()->calls = &calls;
        return go;
    }

    void LookAtX(float x) { camera->transform()->LookAt({x, 0.0f, 2.0f}); }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

TEST_F(InteractionRay, ReachesOnlyWithinTheInteractDistance) {
    const struct {
        float distance;
        bool targeted;
    } cases[] = {{3.5f, false}, {3.01f, false}, {2.9f, true}, {0.5f, true}};
    for (const auto& c : cases) {
        GameObject* thing = Thing("Thing", c.distance);
        engine.Frame();
        EXPECT_EQ(ray->interactableObject.get() != nullptr, c.targeted) << "at " << c.distance;
        Destroy(thing);
        engine.Frame();
    }
}

TEST_F(InteractionRay, LongerDistanceReachesFurther) {
    ray->interactDistance = 4.0f;
    Thing("Far", 3.5f);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Far Interact"}));
}

TEST_F(InteractionRay, TellsATargetOnceWhenTheAimArrivesAndOnceWhenItLeaves) {
    Thing("Shelf", 2.0f);
    for (int i = 0; i < 30; ++i) engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf Interact"}));
    EXPECT_TRUE(hand->gameObject()->activeSelf());

    LookAtX(-20.0f); // the sky
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf NonInteract"})) << "the hand button goes first";
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_EQ(hand->onClick.ListenerCount(), 0u);
    EXPECT_EQ(ray->interactableObject.get(), nullptr);
}

TEST_F(InteractionRay, SwitchingStraightFromOneTargetToAnotherLeavesTheOldFirst) {
    Thing("Left", 2.0f, -0.5f);
    Thing("Right", 2.0f, 0.5f);
    LookAtX(-0.5f);
    engine.Frame();
    LookAtX(0.5f);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Left Interact", "Left NonInteract", "Right Interact"}));
}

TEST_F(InteractionRay, AnythingInFrontHidesTheTarget) {
    GameObject* wall = Thing("Wall", 1.0f, 0.0f, false);
    Thing("Shelf", 2.0f);
    engine.Frame();
    EXPECT_TRUE(Take().empty());

    Destroy(wall);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf Interact"}));

    Thing("Crate", 1.0f, 0.0f, false);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf NonInteract"}));
    EXPECT_FALSE(hand->gameObject()->activeSelf());
}

TEST_F(InteractionRay, LooksOnlyOnTheHitCollidersOwnObject) {
    // The interactable sits on the parent, the collider on a child: not an interactable target.
    GameObject* unit = GameObject::Create("Unit");
    unit->AddComponent<Probe>()->calls = &calls;
    GameObject* part = GameObject::Create("Part", unit->transform());
    part->transform()->SetPosition({0.0f, 0.0f, 2.0f});
    part->AddComponent<BoxCollider>()->size = Vector3(0.2f);
    engine.Frame();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(ray->interactableObject.get(), nullptr);
}

TEST_F(InteractionRay, ATargetDestroyedWhileAimedAtLeavesNoActionOnTheHandButton) {
    GameObject* box = Thing("Box", 2.0f);
    engine.Frame();
    ASSERT_TRUE(hand->gameObject()->activeSelf());

    Destroy(box);
    engine.Frame();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_EQ(hand->onClick.ListenerCount(), 0u);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Box Interact"}));
}

TEST_F(InteractionRay, WithoutACameraNothingIsTargeted) {
    Thing("Shelf", 2.0f);
    engine.Frame();
    ray->playerCamera = nullptr;
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf Interact", "Shelf NonInteract"}));
}

} // namespace

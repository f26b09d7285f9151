/*
 * Drives a RaycastHandler through engine frames and checks what it tells the objects in front of
 * the camera. The fixture builds a HUD with a hand button and a player with a child camera, and
 * places cubes along the view whose Probe writes into the fixture's call list. Tests turn the
 * camera or change the cubes, run a frame so the ray looks again, then read the drained list, the
 * hand button or interactableObject. The order inside the list matters, because an old target must
 * be left before a new one is told.
 */
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Outline.hpp"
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
    // Borrowed from the fixture and dereferenced unchecked in both calls, so it has to be set
    // before a frame lets the ray find the probe.
    std::vector<std::string>* calls = nullptr;
    bool offersHand = true;

    void Interact() override {
        calls->push_back(name() + " Interact");
        if (!offersHand) return;
        // The empty listener does no work when pressed; it makes the offer countable, so tests can
        // check that withdrawing the button also removes its listeners.
        if (Button* hand = game::UIHandler::InteractHandBtn()) {
            hand->gameObject()->SetActive(true);
            hand->onClick.AddListener([] {});
        }
    }
    void NonInteract() override {
        Button* hand = game::UIHandler::InteractHandBtn();
        // A visible button or a leftover listener both count as up. The suffix changes the
        // recorded string, so a test that expects plain "NonInteract" fails if the button is
        // withdrawn after the call and not before it.
        const bool handUp = hand && (hand->gameObject()->activeSelf() || hand->onClick.ListenerCount() > 0);
        calls->push_back(name() + (handUp ? " NonInteract with hand up" : " NonInteract"));
    }
};

class InteractionRay : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the preferences scope and the
    // log capture exist before the engine and outlive it.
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
        // Hidden from the start, so a button found active later means that a probe offered it.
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
        // The centre sits half the 0.2 edge behind the near face: a distance of 2.9 puts the
        // centre at z 3.0 and the face at 2.9.
        go->transform()->SetPosition({x, 0.0f, distance + 0.1f});
        go->AddComponent<BoxCollider>()->size = Vector3(0.2f);
        if (interactable) go->AddComponent<Probe>()->calls = &calls;
        return go;
    }

    // Aims at a point in the plane z = 2. From the origin, an x of -20 turns the view about 84
    // degrees aside, well away from the cubes.
    void LookAtX(float x) { camera->transform()->LookAt({x, 0.0f, 2.0f}); }
    // Empties the list as it returns it, so the next check sees just the calls made since this
    // one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

TEST_F(InteractionRay, ReachesOnlyWithinTheInteractDistance) {
    // The cases bracket the default reach: a face at 2.9 is hit and one at 3.01 is missed.
    const struct {
        float distance;
        bool targeted;
    } cases[] = {{3.5f, false}, {3.01f, false}, {2.9f, true}, {0.5f, true}};
    for (const auto& c : cases) {
        GameObject* thing = Thing("Thing", c.distance);
        engine.Frame();
        EXPECT_EQ(ray->interactableObject.get() != nullptr, c.targeted) << "at " << c.distance;
        Destroy(thing);
        // This frame runs without the cube, so the ray has let go of it before the next case puts
        // another in its path.
        engine.Frame();
    }
}

TEST_F(InteractionRay, LongerDistanceReachesFurther) {
    // The 3.5 used below is out of reach at the default distance, as the first case of the
    // previous test shows.
    ray->interactDistance = 4.0f;
    Thing("Far", 3.5f);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Far Interact"}));
}

TEST_F(InteractionRay, TellsATargetOnceWhenTheAimArrivesAndOnceWhenItLeaves) {
    Thing("Shelf", 2.0f);
    // Many frames on an unmoved target must still give a single Interact; a handler that called it
    // per frame would fill the list.
    for (int i = 0; i < 30; ++i) engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf Interact"}));
    EXPECT_TRUE(hand->gameObject()->activeSelf());

    LookAtX(-20.0f); // the sky
    engine.Frame();
    // The second frame would expose a NonInteract that repeats while the ray points at nothing.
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
    // No frame runs between the two aims with the ray on empty space, so leaving Left and reaching
    // Right must both happen within the next frame, in that order.
    LookAtX(0.5f);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Left Interact", "Left NonInteract", "Right Interact"}));
}

TEST_F(InteractionRay, AnythingInFrontHidesTheTarget) {
    // The wall has a collider but no Probe, and its near face at 1.0 comes before the shelf's at
    // 2.0.
    GameObject* wall = Thing("Wall", 1.0f, 0.0f, false);
    Thing("Shelf", 2.0f);
    engine.Frame();
    EXPECT_TRUE(Take().empty());

    Destroy(wall);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf Interact"}));

    // Here the obstacle arrives after the target was found. Being covered counts as the aim
    // leaving, so the shelf is told and the button goes.
    Thing("Crate", 1.0f, 0.0f, false);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf NonInteract"}));
    EXPECT_FALSE(hand->gameObject()->activeSelf());
}

TEST_F(InteractionRay, AHitOnAChildColliderFindsTheInteractableAbove) {
    // The interactable sits on the parent, the collider on a child (a laptop's screen): aiming
    // at any part of the object aims at it.
    GameObject* unit = GameObject::Create("Unit");
    unit->AddComponent<Probe>()->calls = &calls;
    GameObject* part = GameObject::Create("Part", unit->transform());
    part->transform()->SetPosition({0.0f, 0.0f, 2.0f});
    part->AddComponent<BoxCollider>()->size = Vector3(0.2f);
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Unit Interact"}));
}

TEST_F(InteractionRay, AimsNearTheCentreButNeverPastWhatStandsInFront) {
    // The camera looks straight along +Z; a 0.2 cube's near edge is (x - 0.1) beside the centre ray.
    const struct {
        float x;
        bool wallInFront;
        bool targeted;
    } cases[] = {
        {0.0f, false, true},  {0.18f, false, true}, {-0.18f, false, true}, // within the 0.1 aim radius
        {0.25f, false, false},                                             // 0.15 beside: missed
        {0.18f, true, false}, // the centre ray meets a wall a metre before it
    };
    for (const auto& c : cases) {
        GameObject* thing = Thing("Thing", 2.0f, c.x);
        // The last case repeats x 0.18, which hits when nothing is in the way, so the wall alone
        // decides the result. The wall spans x -0.1 to 0.1 across the centre ray, while the cube
        // begins at x 0.08 behind it.
        GameObject* wall = c.wallInFront ? Thing("Wall", 1.0f, 0.0f, false) : nullptr;
        engine.Frame();
        EXPECT_EQ(ray->interactableObject.get() != nullptr, c.targeted) << "x " << c.x << " wall " << c.wallInFront;
        Destroy(thing);
        if (wall) Destroy(wall);
        engine.Frame();
        Take();
    }
}

TEST_F(InteractionRay, HighlightsTheTargetWhileItOffersTheHandButton) {
    GameObject* usable = Thing("Usable", 2.0f, -0.5f);
    GameObject* idle = Thing("Idle", 2.0f, 0.5f);
    // Must be set before the first frame on this cube, because Interact reads it when the aim
    // arrives.
    idle->GetComponent<Probe>()->offersHand = false;
    auto lit = [](GameObject* go) {
        // A missing outline counts as not lit, so the check works whether or not the object has
        // been given one yet.
        const auto* outline = go->GetComponent<Outline>();
        return outline && outline->enabled();
    };

    LookAtX(-0.5f);
    engine.Frame();
    EXPECT_TRUE(lit(usable));
    // The aim stays put while the button goes, which shows that the highlight follows the offer
    // and not merely the aim.
    game::UIHandler::DisableInteractBtn(); // its action ran: nothing to use now
    engine.Frame();
    EXPECT_FALSE(lit(usable));

    LookAtX(0.5f);
    engine.Frame();
    EXPECT_FALSE(lit(usable));
    EXPECT_FALSE(lit(idle)) << "an object that offers nothing is not highlighted";

    // An outline the object keeps on by itself stays on after the aim leaves.
    auto* own = usable->AddComponent<Outline>();
    LookAtX(-0.5f);
    engine.Frame();
    LookAtX(-20.0f);
    engine.Frame();
    EXPECT_TRUE(own->enabled());
}

TEST_F(InteractionRay, OffersTheTargetAgainWhenTheControlsComeBack) {
    auto* controls = hand->transform()->parent()->gameObject()->AddComponent<CanvasGroup>();
    game::UIHandler::Instance()->controlsCG = controls;
    Thing("Laptop", 2.0f);
    engine.Frame();
    // Its action opens a panel: the controls hide and the hand button goes.
    controls->alpha = 0.0f;
    game::UIHandler::DisableInteractBtn();
    engine.Frame();
    engine.Frame();
    // With the controls at alpha 0 the missing button must not trigger a new offer, however many
    // frames pass, and the target is not told that the aim left.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Laptop Interact"}));

    controls->alpha = 1.0f; // the panel closed, the view never moved
    engine.Frame();
    // The renewed offer is a matched pair within one frame: the target is left and then reached
    // again, which puts its listener back on the button.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Laptop NonInteract", "Laptop Interact"}));
    EXPECT_TRUE(hand->gameObject()->activeSelf());
    engine.Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(InteractionRay, ATargetDestroyedWhileAimedAtLeavesNoActionOnTheHandButton) {
    GameObject* box = Thing("Box", 2.0f);
    engine.Frame();
    ASSERT_TRUE(hand->gameObject()->activeSelf());

    Destroy(box);
    engine.Frame();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_EQ(hand->onClick.ListenerCount(), 0u);
    // The list ends at Interact because the destroyed probe gets no NonInteract, so clearing the
    // button cannot depend on the target's help.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Box Interact"}));
}

TEST_F(InteractionRay, WithoutACameraNothingIsTargeted) {
    Thing("Shelf", 2.0f);
    engine.Frame();
    // Losing the camera counts as the aim leaving, so the current target still gets its
    // NonInteract.
    ray->playerCamera = nullptr;
    engine.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shelf Interact", "Shelf NonInteract"}));
}

} // namespace

/*
 * Checks which collider a ray reports, and at what distance, as filters, shapes and scene state
 * change. Each test places colliders by hand, casts a ray and compares the hit with a distance
 * worked out from the geometry. Some tests cast straight after a change, while others run a frame
 * first, because transform moves and activation are seen at once but edits to a collider's own
 * fields are expected only after the next frame. Keep those frame calls where they are, since they
 * are part of what is tested.
 */
#include "PhysicsScene.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Screen.hpp"

#include <functional>

using namespace physics_test;

namespace {

class Raycast : public PhysicsScene {};

// Starts at the origin and runs along +Z with unit length, so a hit distance equals the z of the
// struck face.
const Ray kForward(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));

TEST_F(Raycast, NearestColliderWinsWithPointNormalAndDistance) {
    Box("Far", {0, 0, 8});
    // Created between the other two, so creation order cannot explain the result. Its face is at 4
    // - 0.5 = 3.5, against 7.5 for Far; Beside spans x from 2.5 to 3.5 and is missed although its
    // z is smaller.
    BoxCollider* near = Box("Near", {0, 0, 4});
    Box("Beside", {3, 0, 2});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_EQ(hit.transform(), near->transform());
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    ExpectNear(hit.point, {0, 0, 3.5f});
    ExpectNear(hit.normal, {0, 0, -1});
}

TEST_F(Raycast, MaximumDistanceIsInclusiveOfShorterHitsOnly) {
    Box("Target", {0, 0, 3.5f}); // front face at 3.0
    struct Case {
        float maxDistance;
        // A limit of 2.9 stops short of the face and 3.1 passes it. Zero and negative lengths must
        // report no hit rather than count as unlimited.
        bool hits;
    } cases[] = {{2.9f, false}, {3.1f, true}, {Physics::Infinity, true}, {0.0f, false}, {-1.0f, false}};
    for (const Case& c : cases) {
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast(kForward, hit, c.maxDistance), c.hits) << "max distance " << c.maxDistance;
    }
}

TEST_F(Raycast, LayerMaskSkipsOtherLayersAndTheDefaultMaskSkipsIgnoreRaycast) {
    // The nearest box of the three, so each mask below decides whether the ray stops here, at
    // Water or at Behind.
    Box("Ignored", {0, 0, 2}, Vector3(1.0f), Physics::IgnoreRaycastLayer);
    BoxCollider* water = Box("Water", {0, 0, 4}, Vector3(1.0f), LayerMask::NameToLayer("Water"));
    BoxCollider* behind = Box("Behind", {0, 0, 6});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.collider, water);
    ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::Infinity, LayerMask::GetMask("Default")));
    EXPECT_EQ(hit.collider, behind);
    ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::Infinity, Physics::AllLayers));
    EXPECT_EQ(hit.collider->name(), "Ignored");
    // No box is on the UI layer, so the ray passes through all three even with no distance limit.
    EXPECT_FALSE(Physics::Raycast(kForward, hit, Physics::Infinity, LayerMask::GetMask("UI")));
}

TEST_F(Raycast, WallInFrontHidesTheTarget) {
    BoxCollider* target = Box("Target", {0, 1.5f, 3});
    BoxCollider* wall = Box("Wall", {0, 1.5f, 1.5f}, {4, 3, 0.2f});
    const Ray eye({0, 1.5f, 0}, {0, 0, 1});

    RaycastHit hit;
    // The limit of 3 reaches both boxes: the wall's face is at 1.5 - 0.1 = 1.4 and the target's at
    // 2.5. The later casts can therefore find the target without a longer ray.
    ASSERT_TRUE(Physics::Raycast(eye, hit, 3.0f));
    EXPECT_EQ(hit.collider, wall);

    // Deactivating the object and disabling only its collider are tried separately. No frame runs
    // before either cast, so the query must notice both changes by itself.
    wall->gameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(eye, hit, 3.0f));
    EXPECT_EQ(hit.collider, target);

    wall->gameObject()->SetActive(true);
    wall->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(eye, hit, 3.0f));
    EXPECT_EQ(hit.collider, target);
}

TEST_F(Raycast, SeesTransformsMovedSinceTheLastStepAndDestroyedCollidersVanish) {
    BoxCollider* box = Box("Mover", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    // No frame runs between the move and the cast, so the query has to use the new transform: 10 -
    // 0.5 = 9.5.
    box->transform()->SetPosition({0, 0, 10});
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    box->transform()->SetPosition({5, 0, 10});
    EXPECT_FALSE(Physics::Raycast(kForward, hit));

    // Put back in the ray's path first, so that the misses below come from the destruction and not
    // from the position. The miss must hold both before and after the frame that follows.
    box->transform()->SetPosition({0, 0, 10});
    Destroy(box->gameObject());
    EXPECT_FALSE(Physics::Raycast(kForward, hit));
    engine.Frame();
    EXPECT_FALSE(Physics::Raycast(kForward, hit));
}

TEST_F(Raycast, OriginInsideAColliderDoesNotHitIt) {
    // The player's camera sits inside the player's own capsule.
    GameObject* player = GameObject::Create("Player");
    player->AddComponent<CharacterController>();
    BoxCollider* shelf = Box("Shelf", {0, 1.6f, 2});

    RaycastHit hit;
    // The shelf's face is at 1.5, within the limit of 3, so the player's own capsule is the only
    // thing that could get in the way.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 1.6f, 0}, {0, 0, 1}), hit, 3.0f));
    EXPECT_EQ(hit.collider, shelf);
    // From outside, the controller is an ordinary collider.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 1.0f, -3}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, player->GetComponent<CharacterController>());
    // The ray starts at z = -3 and meets the capsule's side at z = -0.5, which gives 2.5. The
    // tolerance is wider than for the boxes.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-2f);
}

TEST_F(Raycast, TriggersAreHitUnlessTheQueryOrTheSettingSaysNot) {
    BoxCollider* zone = Box("Zone", {0, 0, 2});
    zone->isTrigger = true;
    BoxCollider* wall = Box("Wall", {0, 0, 5});

    RaycastHit hit;
    // The zone's face at 1.5 lies before the wall's at 4.5, so the collider returned shows whether
    // triggers were counted.
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.collider, zone);
    ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::Infinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wall);

    // From here the query without an argument follows the changed setting, while an explicit
    // Collide still overrides it. The earlier Ignore overrode the setting in the other direction.
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.collider, wall);
    ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::Infinity, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, zone);
}

TEST_F(Raycast, ShapesFollowScaleRotationAndCentre) {
    BoxCollider* scaled = Box("Scaled", {0, 0, 10});
    // Scaling works about the centre: the half depth grows from 0.5 to 2, and 10 - 2 = 8.
    scaled->transform()->SetLocalScale({1, 1, 4}); // front face at z = 8
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

    scaled->transform()->SetEulerAngles({0, 90, 0}); // now 4 wide, 1 deep: face at z = 9.5
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    SphereCollider* ball = Sphere("Ball", {0, 0, 0}, 0.5f);
    ball->center = {0, 0, 3};
    ball->transform()->SetPosition({0, 0, 0.0f});
    engine.Frame(); // centre is a field: read at the next sync
    // The ball's surface is at 3 - 0.5 = 2.5 and the ray starts at -1, hence 3.5. The object
    // itself stays at the origin, so a shape that ignored the centre offset would be hit at 0.5
    // instead.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -1}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, ball);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(Raycast, HitsAChildColliderOfABodyAsThatCollider) {
    Rigidbody* body = BodyBox("Crate", {0, 0, 5}, Vector3(1.0f), true);
    GameObject* lid = GameObject::Create("Lid", body->transform());
    // Local to the crate at z = 5, so the lid sits at (0, 2, 5), clear of the crate's own box,
    // which ends at y = 0.5.
    lid->transform()->SetLocalPosition({0, 2, 0});
    lid->layer = LayerMask::NameToLayer("Water");
    auto* lidBox = lid->AddComponent<BoxCollider>();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 2, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, lidBox);
    // The hit names the child's collider but the parent's body, since the lid has no Rigidbody of
    // its own.
    EXPECT_EQ(hit.rigidbody(), body);
    // The filter goes by the layer of the collider's own object. The crate is on layer 0, yet the
    // lid on Water is still left out.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 2, 0}, {0, 0, 1}), hit, Physics::Infinity, LayerMask::GetMask("Default")));
    ASSERT_TRUE(Physics::Raycast(kForward, hit));
    EXPECT_EQ(hit.collider, body->GetComponent<BoxCollider>());
}

TEST_F(Raycast, RaycastAllListsEveryColliderNearestFirst) {
    Box("C", {0, 0, 9});
    Box("A", {0, 0, 3});
    Box("B", {0, 0, 6});
    // Faces are at 2.5 for A, 5.5 for B and 8.5 for C, so the limit of 7 drops C. Creation order
    // was C, A, B, so the result has to be sorted by distance.
    const auto hits = Physics::RaycastAll(kForward, 7.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->name(), "A");
    EXPECT_EQ(hits[1].collider->name(), "B");
}

TEST_F(Raycast, ScreenCentreRayHitsWhatTheCameraLooksAt) {
    Screen::SetSize(1280, 720);
    GameObject* eye = GameObject::Create("Eye");
    eye->tag = "MainCamera";
    eye->transform()->SetPosition({2, 1.6f, -3});
    auto* camera = eye->AddComponent<Camera>();
    BoxCollider* target = Box("Target", {2, 0.5f, 3}, Vector3(0.4f));
    // Puts the target on the camera's view axis, which passes through the screen centre: (640,
    // 360) at 1280 by 720.
    eye->transform()->LookAt(target->transform()->position());
    Box("Beside", {4, 0.5f, 3}, Vector3(0.4f));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Camera::main()->ScreenPointToRay(Vector2(640, 360)), hit));
    EXPECT_EQ(hit.collider, target);

    // A tap at the other box's screen position finds that box.
    const Vector3 beside = camera->WorldToScreenPoint({4, 0.5f, 3});
    // Projecting a point and casting back through the same pixel must agree. Only x and y are
    // needed, because the ray covers every depth at that pixel.
    ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(Vector2(beside.x, beside.y)), hit));
    EXPECT_EQ(hit.collider->name(), "Beside");
    // The top-left corner looks above and left of the target: nothing there but sky.
    EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay(Vector2(0, 720)), hit));
    // The size is set through a static call and is not held by this fixture, so it is changed
    // again rather than left at 1280 by 720.
    Screen::SetSize(1920, 1080);
}

TEST_F(Raycast, ShapeFieldsEditedOnAnUnmovedColliderAreSeenNextFrame) {
    // The world skips colliders whose transform did not change; an edit of their own fields
    // must still rebuild the shape. Each case starts with the ray's hit at 3.5 and ends at `after`.
    struct Case {
        const char* name;
        std::function<void(GameObject*)> make;
        std::function<void(GameObject*)> edit;
        float after;
    };
    // Distances follow from the centre at z = 4: a box of size 3 gives 4 - 1.5 = 2.5, a centre
    // moved by 1 gives 5 - 0.5 = 4.5, and a radius of 1.5 gives 2.5. The capsule of height 3
    // reaches 1.5 towards the ray once its axis is turned to Z, which also gives 2.5.
    const Case cases[] = {
        {"box size", [](GameObject* g) { g->AddComponent<BoxCollider>(); },
         [](GameObject* g) { g->GetComponent<BoxCollider>()->size = Vector3(3.0f); }, 2.5f},
        {"box centre", [](GameObject* g) { g->AddComponent<BoxCollider>(); },
         [](GameObject* g) { g->GetComponent<BoxCollider>()->center = Vector3(0.0f, 0.0f, 1.0f); }, 4.5f},
        {"sphere radius", [](GameObject* g) { g->AddComponent<SphereCollider>(); },
         [](GameObject* g) { g->GetComponent<SphereCollider>()->radius = 1.5f; }, 2.5f},
        {"capsule direction",
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             c->height = 3.0f; // along Y: the ray along Z meets its side
         },
         [](GameObject* g) { g->GetComponent<CapsuleCollider>()->direction = 2; }, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* target = GameObject::Create("Target");
        target->transform()->SetPosition({0, 0, 4});
        c.make(target);
        // Lets the world take in the collider in its first shape, so the later edit happens to one
        // it already knows and whose transform stays put.
        engine.Frame();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(kForward, hit));
        EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
        c.edit(target);
        engine.Frame();
        ASSERT_TRUE(Physics::Raycast(kForward, hit));
        EXPECT_NEAR(hit.distance, c.after, 1e-3f);
        // The next case puts its target at the same spot, so this one has to be gone before then.
        Destroy(target);
        engine.Frame();
    }
}

TEST_F(Raycast, ColliderMadeATriggerWhileUnmovedStopsBlockingTheRay) {
    BoxCollider* box = Box("Target", {0, 0, 4});
    engine.Frame();
    RaycastHit hit;
    // Confirms that the box blocks the ray while solid; without this, the miss at the end would
    // prove nothing.
    ASSERT_TRUE(Physics::Raycast(kForward, hit, Physics::Infinity, Physics::AllLayers, QueryTriggerInteraction::Ignore));
    box->isTrigger = true;
    engine.Frame();
    EXPECT_FALSE(Physics::Raycast(kForward, hit, Physics::Infinity, Physics::AllLayers, QueryTriggerInteraction::Ignore));
}

} // namespace

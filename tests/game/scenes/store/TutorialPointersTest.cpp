// The tutorial's pointers as a player meets them: each stands above what it marks and, from
// wherever the player can stand and see the target, never lies across any part of it.

#include "engine/core/Camera.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "game/core/ProductAmounts.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/guidance/PointerPlacement.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/scenes/StoreContent.hpp"
#include "tests/support/StoreFixture.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace engine;
using namespace game;

namespace {

using Box = std::pair<Vector3, Vector3>;

/// Whether the segment from `a` to `b` passes through the box.
bool SegmentCrosses(Vector3 a, Vector3 b, const Box& box) {
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        if (std::abs(d) < 1e-6f) {
            if (a[axis] < box.first[axis] || a[axis] > box.second[axis]) return false;
            continue;
        }
        float t0 = (box.first[axis] - a[axis]) / d;
        float t1 = (box.second[axis] - a[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

class TutorialPointers : public test::NamedStore {
protected:
    /// Places round `target` where a player stands and sees its middle, at eye height.
    std::vector<Vector3> EyesAround(const Box& target, GameObject* targetObject, float eye) {
        std::vector<Vector3> eyes;
        const Vector3 middle = (target.first + target.second) * 0.5f;
        for (const float reach : {0.5f, 0.8f, 1.2f, 2.0f, 3.0f})
            for (int step = 0; step < 32; ++step) {
                const float angle = 6.2831853f * static_cast<float>(step) / 32.0f;
                const Vector3 feet{middle.x + std::cos(angle) * reach, 0.0f, middle.z + std::sin(angle) * reach};
                // A standing body: nothing solid round it (the player's own body aside).
                bool free = true;
                for (Collider* c : Physics::OverlapBox(feet + Vector3{0.0f, 0.9f, 0.0f}, {0.3f, 0.85f, 0.3f}))
                    if (!c->isTrigger && !c->transform()->IsChildOf(player->transform())) free = false;
                if (!free) continue;
                const Vector3 at = feet + Vector3{0.0f, eye, 0.0f};
                RaycastHit hit;
                const Vector3 toMiddle = middle - at;
                if (Physics::Raycast(at, glm::normalize(toMiddle), hit, glm::length(toMiddle)) && hit.collider &&
                    !hit.collider->transform()->IsChildOf(targetObject->transform()))
                    continue; // walled off: it cannot be seen from here
                eyes.push_back(at);
            }
        return eyes;
    }

    /// Every pointer the stage shows, checked against what it marks.
    void ExpectClear(const std::vector<Ref<GameObject>>& stage, const char* name) {
        auto* tutorial = engine.FindObjectOfType<TutorialManager>();
        tutorial->ActivateTutorials(stage);
        engine.Frame();
        const float eye = player->camera()->transform()->localPosition().y;
        for (const auto& ref : stage) {
            GameObject* pointer = ref.get();
            ASSERT_NE(pointer, nullptr) << name;
            SCOPED_TRACE(std::string(name) + ": " + pointer->name);
            auto* placement = pointer->GetComponent<PointerPlacement>();
            ASSERT_NE(placement, nullptr);
            const Box drawn = PointerPlacement::DrawnBounds(*pointer);
            // Over the player's head, whatever it marks: walking by one never puts it in the face.
            EXPECT_GT(drawn.first.y, eye + 0.1f);
            GameObject* target = placement->Target();
            if (!target) continue; // a marker of the way
            const Box marked = PointerPlacement::DrawnBounds(*target, pointer->transform());
            EXPECT_GT(drawn.first.y, marked.second.y + 0.1f) << "clear above " << target->name;
            const Vector3 middle = (drawn.first + drawn.second) * 0.5f;
            EXPECT_GT(middle.x, marked.first.x - 0.25f);
            EXPECT_LT(middle.x, marked.second.x + 0.25f);
            EXPECT_GT(middle.z, marked.first.z - 0.25f);
            EXPECT_LT(middle.z, marked.second.z + 0.25f);

            const std::vector<Vector3> eyes = EyesAround(marked, target, eye);
            EXPECT_GT(eyes.size(), 10u) << "few places to see " << target->name << " from";
            int covered = 0;
            for (const Vector3& at : eyes)
                for (int i = 0; i < 27; ++i) {
                    const Vector3 f{static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3 % 3) * 0.5f,
                                    static_cast<float>(i / 9) * 0.5f};
                    const Vector3 point = marked.first + (marked.second - marked.first) * f;
                    if (SegmentCrosses(at, point, drawn) && ++covered <= 3)
                        ADD_FAILURE() << "seen from (" << at.x << ", " << at.y << ", " << at.z << "), the pointer lies over "
                                      << target->name << " at (" << point.x << ", " << point.y << ", " << point.z << ")";
                }
            EXPECT_EQ(covered, 0);
        }
    }
};

TEST_F(TutorialPointers, EachStandsAboveWhatItMarksAndNeverLiesAcrossIt) {
    auto* tutorial = engine.FindObjectOfType<TutorialManager>();
    ASSERT_NE(tutorial, nullptr);
    // What the later stages mark: a box lying on the pavement, and the price tag of a stocked
    // shelf (the lowest, seen from furthest above).
    ProductAmounts line = LoadCatalogue().products.front().product;
    line.totalAmount = 1;
    line.deliveryTime = 0.0f;
    PendingDelivery::Instance()->productAmounts.push_back(line);
    PendingDelivery::Instance()->Save();
    engine.RunFor(3.0);
    ASSERT_NE(PendingDelivery::Instance()->LyingBox(), nullptr);
    Find("Shelves/Shelf3/Tags/PriceTag1")->SetActive(true);

    const std::pair<const std::vector<Ref<GameObject>>*, const char*> stages[] = {
        {&tutorial->ComputerTut, "laptop"},  {&tutorial->DeliveryTut, "delivery"}, {&tutorial->ShelfTut, "shelf"},
        {&tutorial->DustbinTut, "bin"},      {&tutorial->ShelfPriceTut, "price"},  {&tutorial->ShopOCTut, "shop sign"},
        {&tutorial->CheckoutCounterTut, "counter"}};
    for (const auto& [stage, name] : stages) ExpectClear(*stage, name);

    // The price pointer follows the shelf that was stocked, the delivery pointer the box as it
    // is dropped elsewhere.
    Find("Shelves/Shelf3/Tags/PriceTag1")->SetActive(false);
    Find("Shelves/Shelf3/Tags/PriceTag4")->SetActive(true);
    ExpectClear(tutorial->ShelfPriceTut, "price, top rack");
    PendingDelivery::Instance()->LyingBox()->transform()->SetPosition({-3.0f, 0.2f, -3.0f});
    ExpectClear(tutorial->DeliveryTut, "delivery, box moved");
}

} // namespace

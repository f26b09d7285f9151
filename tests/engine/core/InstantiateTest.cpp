/*
 * Checks how a tree of game objects is cloned and how event listeners behave. The fixture builds a
 * shelf template under an inactive holder, so its components never wake. A clone receives the
 * values listed in FIELDS, with references into the tree pointed at the copied objects and
 * references to the outside left alone. The last test uses events without cloning and covers
 * changes to the listener list during a call, clearing it, and targets that have been destroyed.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Event.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class Slot : public Component {
public:
    int amount = 0;
    FIELDS(amount)
};

class Shelf : public Component {
public:
    std::string label;
    Ref<Slot> firstSlot;
    std::vector<Ref<Slot>> slots;
    Ref<GameObject> outside;
    Event<> onFilled;
    // Not listed in FIELDS, so it records only what this instance's own Awake saw: -1 means Awake
    // has not run, -2 that it ran without a first slot, and any other value is that slot's amount.
    int awakeSlotCount = -1;
    FIELDS(label, firstSlot, slots, outside, onFilled)

    void Awake() override { awakeSlotCount = firstSlot ? firstSlot->amount : -2; }
    // Changes only its own shelf, so the label shows which instance a listener was bound to.
    void Fill() { label = "filled"; }
};

class InstantiateFixture : public ::testing::Test {
protected:
    Engine engine;
    GameObject* holder = nullptr; // inactive: what lives under it is a template
    GameObject* shelfTemplate = nullptr;
    GameObject* outside = nullptr;

    void SetUp() override {
        holder = GameObject::Create("Templates");
        // Switched off before anything is created beneath it. Otherwise Awake would run on the
        // shelf as soon as it was added, before its slots exist.
        holder->SetActive(false);
        outside = GameObject::Create("Outside");
        shelfTemplate = GameObject::Create("Shelf", holder->transform());
        shelfTemplate->tag = "Shelf";
        shelfTemplate->layer = 9;
        auto* shelf = shelfTemplate->AddComponent<Shelf>();
        shelf->label = "template";
        for (int i = 0; i < 3; ++i) {
            auto* slot = GameObject::Create("Slot" + std::to_string(i), shelfTemplate->transform())->AddComponent<Slot>();
            slot->amount = i + 5;
            shelf->slots.push_back(slot);
        }
        // Two fields now refer to the same slot, which lets the test check that a copy keeps them
        // pointing at one shared object.
        shelf->firstSlot = shelf->slots[0];
        shelf->outside = outside;
        shelf->onFilled.AddPersistentListener(shelf, &Shelf::Fill);
        shelf->onFilled.AddListener([] {}); // code listeners are not part of the copy
    }
};

TEST_F(InstantiateFixture, CopiesTheTreeAndRemapsInternalReferences) {
    GameObject* copy = Instantiate(shelfTemplate, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0));
    auto* original = shelfTemplate->GetComponent<Shelf>();
    auto* shelf = copy->GetComponent<Shelf>();
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(copy->name, "Shelf(Clone)");
    EXPECT_EQ(copy->transform()->GetChild(1)->gameObject()->name, "Slot1");
    EXPECT_EQ(copy->tag, "Shelf");
    EXPECT_EQ(copy->layer, 9);
    // The template's own active flag is on and only its holder is off, so a clone made without a
    // parent is active at once.
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));

    EXPECT_EQ(shelf->label, "template");
    ASSERT_EQ(shelf->slots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shelf->slots[i]->gameObject()->transform()->parent(), copy->transform());
        EXPECT_EQ(shelf->slots[i]->amount, i + 5);
        EXPECT_NE(shelf->slots[i].get(), original->slots[i].get());
    }
    EXPECT_EQ(shelf->firstSlot.get(), shelf->slots[0].get());
    EXPECT_EQ(shelf->outside.get(), outside); // outside the tree: kept as is
    // Awake ran after every field was copied and remapped.
    EXPECT_EQ(shelf->awakeSlotCount, 5);

    EXPECT_EQ(shelf->onFilled.ListenerCount(), 1u);
    // The copied listener must be bound to the copied shelf. Had it kept its old target, the
    // template's label would change instead.
    shelf->onFilled.Invoke();
    EXPECT_EQ(shelf->label, "filled");
    EXPECT_EQ(original->label, "template");
}

TEST_F(InstantiateFixture, ComponentOverloadReturnsTheCopysComponentUnderAParent) {
    GameObject* aisle = GameObject::Create("Aisle");
    aisle->transform()->SetPosition({10, 0, 0});
    shelfTemplate->transform()->SetLocalPosition({0, 0, 1});
    Shelf* shelf = Instantiate(shelfTemplate->GetComponent<Shelf>(), aisle->transform());
    EXPECT_EQ(shelf->transform()->parent(), aisle->transform());
    // The local position is kept under the new parent: (10, 0, 0) plus (0, 0, 1) gives (10, 0, 1).
    EXPECT_EQ(shelf->transform()->position(), Vector3(10, 0, 1));
    EXPECT_EQ(shelf->awakeSlotCount, 5);
    // The template itself never woke.
    EXPECT_EQ(shelfTemplate->GetComponent<Shelf>()->awakeSlotCount, -1);
}

TEST(EventListeners, RemoveAllKeepsSceneWiringAndSelfRemovalIsSafe) {
    Engine engine;
    Event<int> event;
    std::vector<std::string> calls;
    event.AddPersistentListener([&](int v) { calls.push_back("wired " + std::to_string(v)); });
    int self = 0;
    // The id is known only after AddListener returns, so the lambda captures self by reference and
    // reads it when called.
    self = event.AddListener([&](int) {
        calls.push_back("once");
        event.RemoveListener(self);
        // The lambda still uses its captures after removing itself, so the event must keep the
        // callable alive until the call returns.
        event.AddListener([&](int) { calls.push_back("added"); });
    });
    event.Invoke(1);
    event.Invoke(2);
    // A listener added during a call waits for the next one: "added" is missing from the first
    // Invoke and follows "wired 2" in the second.
    EXPECT_EQ(calls, (std::vector<std::string>{"wired 1", "once", "wired 2", "added"}));
    event.RemoveAllListeners();
    calls.clear();
    event.Invoke(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"wired 3"}));

    // A target destroyed since wiring is skipped.
    GameObject* target = GameObject::Create("Target");
    Event<> pressed;
    int hits = 0;
    pressed.AddPersistentListener(target, [&](Object*) { ++hits; });
    pressed.Invoke();
    Destroy(target);
    pressed.Invoke();
    EXPECT_EQ(hits, 1);
}

} // namespace

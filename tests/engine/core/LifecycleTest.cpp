/*
 * Checks when component hooks run, by letting probes append their label and the hook's name to one
 * shared list that tests compare with an exact sequence. Awake and OnEnable run on creation or
 * activation, while Start waits for the next frame, which then finishes the Update calls before
 * the first LateUpdate. Other tests cover destruction, lookups, exceptions thrown in Update and
 * the frame clock. Since the list is global, it has to be cleared between the steps being
 * compared.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_calls;

// Each entry uses the label held at that moment, so a label set after Awake would leave the first
// entries under the default name.
class Probe : public Component {
public:
    std::string label = "probe";
    FIELDS(label)

    void Awake() override { g_calls.push_back(label + ".Awake"); }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

class Thrower : public Component {
public:
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the number shows whether the component is still updated
        // after it has failed.
        ++updates;
        throw std::runtime_error("boom");
    }
};

// On an active object the held hooks run when hold goes out of scope, so Awake and OnEnable have
// been recorded by the time the caller gets the pointer. On an inactive object they wait for
// activation.
Probe* AddProbe(GameObject* go, const std::string& label) {
    DeferLifecycle hold; // set the label before Awake reads it
    auto* probe = go->AddComponent<Probe>();
    probe->label = label;
    return probe;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Engine engine;
    LogCapture log;
};

TEST_F(Lifecycle, HooksRunInOrderAndStartWaitsForTheNextFrame) {
    GameObject* go = GameObject::Create("A");
    AddProbe(go, "a");
    AddProbe(GameObject::Create("B"), "b");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    g_calls.clear();
    engine.Frame();
    // The frame goes phase by phase rather than object by object, with creation order kept inside
    // each phase.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                                  "b.LateUpdate"}));
    g_calls.clear();
    Destroy(go);
    // Both hooks run inside Destroy itself; no frame is needed.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    g_calls.clear();
    engine.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Update", "b.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsWakeOnlyWhenActivated) {
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child", parent->transform());
    AddProbe(child, "c");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    engine.Frame();
    EXPECT_TRUE(g_calls.empty());

    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    g_calls.clear();
    parent->SetActive(false);
    parent->SetActive(true);
    // Awake never runs twice; Start has not run yet because no frame passed.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentGetsAwakeButNoStartUntilEnabled) {
    GameObject* go = GameObject::Create("A");
    Probe* probe = nullptr;
    {
        // Without the hold, OnEnable would already have run before SetEnabled(false) could take
        // effect.
        DeferLifecycle hold;
        probe = go->AddComponent<Probe>();
        probe->SetEnabled(false);
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"probe.Awake"}));
    engine.Frame();
    EXPECT_EQ(g_calls.size(), 1u);
    // Start was passed over while the component was disabled. It runs in the first frame after
    // enabling, ahead of Update.
    probe->SetEnabled(true);
    engine.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"probe.Awake", "probe.OnEnable", "probe.Start", "probe.Update",
                                                  "probe.LateUpdate"}));
}

TEST_F(Lifecycle, RefReadsEmptyAtOnceAndMemoryOutlivesTheFrame) {
    GameObject* go = GameObject::Create("A");
    Probe* probe = AddProbe(go, "a");
    Ref<GameObject> objectRef = go;
    Ref<Probe> componentRef = probe;
    Destroy(go);
    // The refs read empty although the memory still exists, so a Ref can tell that an object is
    // gone where a raw pointer cannot.
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_EQ(probe->label, "a"); // still readable until the frame ends
    engine.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene()->GetRootGameObjects().size(), 0u);
}

TEST_F(Lifecycle, DestroyingAParentDestroysChildrenAndDelayedDestroyWaits) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent->transform());
    Ref<GameObject> childRef = child;
    // The checks at 0.45 s and 0.55 s lie about three frames either side of the 0.5 s delay, so
    // frame rounding cannot upset them.
    Destroy(parent, 0.5f);
    engine.RunFor(0.45);
    EXPECT_TRUE(childRef);
    engine.RunFor(0.1);
    EXPECT_FALSE(childRef);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
    GameObject* go = GameObject::Create("A");
    Probe* probe = AddProbe(go, "a");
    Destroy(probe);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    engine.Frame();
    EXPECT_TRUE(go->components().size() == 1u); // only the transform
    // An object cannot lose its transform: the call is refused with a logged error and the object
    // stays alive.
    Destroy(go->transform());
    EXPECT_TRUE(log.ContainsFragment("Cannot destroy the Transform", LogLevel::Error));
    EXPECT_FALSE(go->IsDestroyed());
}

TEST_F(Lifecycle, AnExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    GameObject* go = GameObject::Create("Bad");
    auto* thrower = go->AddComponent<Thrower>();
    AddProbe(GameObject::Create("Good"), "good");
    // Two frames show that one exception does not stop later updates of the thrower. "Good" was
    // created after "Bad", so its count shows that the rest of the same frame still ran.
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_TRUE(log.ContainsFragment("Exception in Thrower.Update on 'Bad': boom", LogLevel::Error));
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "good.Update"), 2);
}

TEST_F(Lifecycle, FindAndLookupsSkipInactiveUnlessAsked) {
    GameObject* root = GameObject::Create("Root");
    GameObject* shelf = GameObject::Create("Shelf", root->transform());
    AddProbe(GameObject::Create("Slot", shelf->transform()), "slot");
    EXPECT_EQ(GameObject::Find("Root/Shelf/Slot")->name, "Slot");
    EXPECT_EQ(GameObject::Find("Slot")->name, "Slot");
    shelf->SetActive(false);
    // The slot's own flag is still on. It is skipped because a parent is inactive.
    EXPECT_EQ(GameObject::Find("Slot"), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Probe>(true), nullptr);
    // A path lookup from a transform still reaches inactive children, unlike GameObject::Find.
    EXPECT_EQ(root->transform()->Find("Shelf/Slot")->gameObject()->name, "Slot");
}

TEST_F(Lifecycle, TimeScaleAndFrameCap) {
    SteppedClock* clock = engine.steppedClock();
    engine.Frame();
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
    Time::SetTimeScale(0.0f);
    engine.Frame();
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
    Time::SetTimeScale(1.0f);
    clock->Advance(5.0); // a hitch counts as the capped frame time, real time sees it all
    engine.Frame();
    // The frame really spans more than 5 s, but the delta is held at a third of a second so that
    // game logic never sees the whole jump.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    // Three frames of 1/60 s plus the 5 s hitch: neither the zero time scale nor the cap affects
    // real time.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.0 + 3.0 / 60.0, 1e-9);
    EXPECT_EQ(Time::frameCount(), 3);
}

} // namespace

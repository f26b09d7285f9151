/*
 * Checks how pointer events find a target and which callbacks it then gets. The tests lay out
 * image boxes on canvases, attach a recording handler, a button or a trigger, then send events for
 * a pointer id and compare the callbacks in order. A press picks the handler of the topmost hit,
 * and that pointer's later events are judged against this press until release or cancel. Boxes are
 * placed in screen pixels, so box sizes and tap points must be changed together.
 */
#include "engine/core/Engine.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/EventTrigger.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

/// Records the pointer callbacks it gets, as a joystick or look area would.
class Recorder : public Component, public PointerHandler {
public:
    std::vector<std::string> calls;
    void OnPointerDown(PointerEventData&) override { calls.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { calls.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { calls.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { calls.push_back("begin"); }
    // The delta is cut to whole pixels to keep float digits out of the expected strings.
    void OnDrag(PointerEventData& e) override { calls.push_back("drag " + std::to_string(int(e.delta.x))); }
    void OnEndDrag(PointerEventData&) override { calls.push_back("end"); }
};

GameObject* MakeCanvas(int sortingOrder) {
    GameObject* go = GameObject::Create("Canvas");
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
}

/// A full-screen (or given) rectangle with an image under `parent`.
GameObject* MakeBox(const std::string& name, GameObject* parent, Rect pixels = {0, 0, 1920, 1080}) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    // With the anchors and pivot at the parent's lower left corner, the position is the box's own
    // lower left corner and sizeDelta is its whole size.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
    rt->anchoredPosition = pixels.min();
    rt->sizeDelta = pixels.size();
    go->AddComponent<Image>();
    return go;
}

class Pointers : public ::testing::Test {
protected:
    Engine engine;
    EventSystem& events = engine.GetService<EventSystem>();
    GameObject* canvas = MakeCanvas(0);

    void Tap(Vector2 p) {
        events.PointerDown(0, p);
        events.PointerUp(0, p);
    }
};

// The button takes the press but not the drag, which goes to the list above it. The release at x
// 185 is still inside the item (100..300), so only the drag can be what stops the second click.
TEST_F(Pointers, TapOnAButtonClicksItAndDragFromItGoesToTheScrollingParent) {
    GameObject* list = MakeBox("List", canvas);
    auto* scroller = list->AddComponent<Recorder>();
    GameObject* item = MakeBox("Item", list, {100, 100, 200, 80});
    auto* button = item->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    Tap({150, 120});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(scroller->calls.empty());

    events.PointerDown(0, {150, 120});
    events.PointerMove(0, {155, 120}); // under the drag threshold
    // 25 px from the press is enough to begin the drag. The first delta counts from the previous
    // move, 175 - 155 = 20, not from the press.
    events.PointerMove(0, {175, 120});
    events.PointerMove(0, {185, 120});
    events.PointerUp(0, {185, 120});
    EXPECT_EQ(clicks, 1) << "a drag taken by the parent cancels the click";
    EXPECT_EQ(scroller->calls, (std::vector<std::string>{"begin", "drag 20", "drag 10", "end"}));
}

TEST_F(Pointers, ClickNeedsTheReleaseOverThePressedHandler) {
    auto* a = MakeBox("A", canvas, {0, 0, 100, 100})->AddComponent<Recorder>();
    auto* b = MakeBox("B", canvas, {200, 0, 100, 100})->AddComponent<Recorder>();
    events.PointerDown(0, {50, 50});
    // No move was sent, so the release itself covers the 200 px and must begin and report the drag
    // before the up. B lies under the release but was not pressed, so it gets nothing.
    events.PointerUp(0, {250, 50});
    EXPECT_EQ(a->calls, (std::vector<std::string>{"down", "begin", "drag 200", "up", "end"}));
    EXPECT_TRUE(b->calls.empty());
}

TEST_F(Pointers, TwoFingersAreTrackedApart) {
    auto* left = MakeBox("Left", canvas, {0, 0, 500, 500})->AddComponent<Recorder>();
    auto* right = MakeBox("Right", canvas, {1000, 0, 500, 500})->AddComponent<Recorder>();
    events.PointerDown(1, {100, 100});
    events.PointerDown(2, {1100, 100});
    EXPECT_TRUE(events.IsPointerOverUI(1));
    // Releasing finger 2 must leave finger 1 held. Finger 2 never moved, so its handler sees no
    // drag.
    events.PointerUp(2, {1100, 100});
    events.PointerMove(1, {130, 100});
    events.PointerUp(1, {130, 100});
    EXPECT_EQ(left->calls, (std::vector<std::string>{"down", "begin", "drag 30", "up", "click", "end"}))
        << "a handler that takes its own drag is still clicked when released over it";
    EXPECT_EQ(right->calls, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_FALSE(events.IsPointerOverUI(7)) << "an unknown pointer is over nothing";
}

TEST_F(Pointers, TopMostWidgetWinsBySiblingOrderThenCanvasSortOrder) {
    GameObject* below = MakeBox("Below", canvas);
    GameObject* above = MakeBox("Above", canvas);
    EXPECT_EQ(events.RaycastTop({10, 10}), above->GetComponent<Image>());
    // Later siblings lie on top, so becoming the first one puts this box underneath.
    above->transform()->SetAsFirstSibling();
    EXPECT_EQ(events.RaycastTop({10, 10}), below->GetComponent<Image>());

    GameObject* overlay = MakeCanvas(5);
    GameObject* top = MakeBox("Top", overlay, {0, 0, 50, 50});
    // At (100, 10) the 50 px wide Top box is missed, and Below on order 0 beats Under on order -1.
    GameObject* underlay = MakeCanvas(-1);
    MakeBox("Under", underlay);
    EXPECT_EQ(events.RaycastTop({10, 10}), top->GetComponent<Image>());
    EXPECT_EQ(events.RaycastTop({100, 10}), below->GetComponent<Image>()) << "outside the top rect";

    overlay->GetComponent<Canvas>()->sortingOrder = -5;
    EXPECT_EQ(events.RaycastTop({10, 10}), below->GetComponent<Image>());

    // Canvas 0 now offers nothing to hit, which leaves Under on order -1 and Top on order -5.
    below->GetComponent<Image>()->raycastTarget = false;
    above->SetActive(false);
    EXPECT_EQ(events.RaycastTop({10, 10}), underlay->transform()->GetChild(0)->gameObject()->GetComponent<Image>())
        << "a sort order tie goes to the canvas made later";
}

TEST_F(Pointers, CanvasGroupsHideAndSwitchOffInput) {
    // From bottom to top the full-screen boxes are Hud, Stick and Button, so whoever receives a
    // tap shows which boxes let it through.
    GameObject* hud = MakeBox("Hud", canvas);
    auto* hudHandler = hud->AddComponent<Recorder>();
    GameObject* controls = GameObject::Create("Controls", canvas->transform());
    controls->AddComponent<RectTransform>()->StretchToParent();
    auto* group = controls->AddComponent<CanvasGroup>();
    GameObject* stick = MakeBox("Stick", controls);
    auto* stickHandler = stick->AddComponent<Recorder>();
    auto* button = MakeBox("Button", controls)->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    group->alpha = 0.0f; // hidden controls neither take nor block input
    Tap({10, 10});
    EXPECT_TRUE(stickHandler->calls.empty());
    EXPECT_EQ(hudHandler->calls, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(clicks, 0);

    group->alpha = 1.0f;
    group->interactable = false; // still catches the press, but the button does nothing
    Tap({10, 10});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(hudHandler->calls.size(), 3u);

    // A group on the button itself takes only the button out of the raycast; the stick beside it
    // stays under the outer group alone.
    auto* nested = button->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = true;
    nested->blocksRaycasts = false; // passes through to the stick
    Tap({10, 10});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(stickHandler->calls, (std::vector<std::string>{"down", "up", "click"}));

    nested->blocksRaycasts = true;
    group->alpha = 0.5f;
    nested->alpha = 0.5f;
    // Nested alphas multiply, 0.5 * 0.5 = 0.25, and a partly transparent button still takes
    // clicks.
    EXPECT_FLOAT_EQ(CanvasGroup::StateAt(button->gameObject()).alpha, 0.25f);
    Tap({10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Pointers, AHeldTriggerStaysPressedWhileTheFingerSlidesOff) {
    auto* trigger = MakeBox("Hold", canvas, {0, 0, 100, 100})->AddComponent<EventTrigger>();
    std::vector<std::string> calls;
    trigger->onPointerDown.AddPersistentListener([&] { calls.push_back("down"); });
    trigger->onPointerUp.AddPersistentListener([&] { calls.push_back("up"); });
    events.PointerDown(3, {50, 50});
    events.PointerMove(3, {400, 400});
    // (400, 400) is outside the 100 px box, yet the press stays bound to the trigger.
    EXPECT_EQ(events.PressedHandler(3), trigger);
    events.PointerUp(3, {400, 400});
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));

    events.PointerDown(3, {50, 50});
    events.PointerCancel(3); // the app lost the touch: released, never stuck down
    EXPECT_EQ(calls.back(), "up");
    EXPECT_FALSE(events.IsPointerDown(3));
}

TEST_F(Pointers, AHandlerDestroyedWhilePressedGetsNothingMore) {
    GameObject* box = MakeBox("Box", canvas);
    box->AddComponent<Recorder>();
    events.PointerDown(0, {10, 10});
    Destroy(box);
    // 50 px is enough to begin a drag on a live handler, so both the drag and the release have to
    // cope with the destroyed one.
    events.PointerMove(0, {60, 10});
    events.PointerUp(0, {60, 10}); // must not touch the destroyed handler (ASan checks)
    engine.Frame();
    EXPECT_FALSE(events.IsPointerDown(0));
}

} // namespace

/*
 * Checks tweens from start to end: easing curves, final values, callback order, delays, killing,
 * time scale and awaiting from a coroutine. The fixture's engine advances by a fixed 1/60 s per
 * frame, so durations turn into exact frame counts, such as 30 frames for half a second. A test
 * starts its tweens, runs some frames and then looks at the transform, the values handed to a
 * setter or the returned handle. A tween takes its first step in a frame after the call that made
 * it, so nothing has moved until a frame is run.
 */
#include "engine/tween/Tween.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Adds nothing to Component; it gives the coroutines below an object to run on.
class Host : public Component {};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The engine is declared first so that it exists before the box is created and is destroyed after
// the other members.
class TweenFixture : public ::testing::Test {
protected:
    Engine engine; // stepped clock: 1/60 s per frame
    LogCapture log;
    GameObject* box = GameObject::Create("Box");
    Transform* boxT = box->transform();

    /// Runs `frames` frames.
    void Frames(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame();
    }
};

// --- Easing -------------------------------------------------------------------------------

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so a curve placed after InOutBounce is not covered until this
    // bound is moved.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 1.0f), 1.0f);
        // Progress outside 0 to 1 is held at the ends, so a frame that steps past the end still
        // gives the final value.
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(static_cast<Ease>(e), 2.0f), 1.0f);
    }
}

TEST(Ease, MidpointsOfTheCommonCurves) {
    struct Case {
        Ease ease;
        float midpoint;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f}, {Ease::InQuad, 0.25f}, {Ease::OutQuad, 0.75f}, {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f}, {Ease::OutCubic, 0.875f},
    };
    // At 0.5 the in-curves give 0.5^2 = 0.25 and 0.5^3 = 0.125, and the out-curves are their
    // mirror images, 1 - 0.25 = 0.75 and 1 - 0.125 = 0.875.
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.midpoint, 1e-5f) << static_cast<int>(c.ease);
    EXPECT_EQ(DefaultEase, Ease::OutQuad);
    // Eased progress may exceed 1 on the way, so code that uses it must not assume a range of 0 to
    // 1.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f); // overshoots
}

TEST_F(TweenFixture, DefaultEasingAtMidpointIsAheadOfLinear) {
    float eased = -1.0f, linear = -1.0f;
    // The returned handle is dropped at once and the tween runs on: a handle does not own its
    // tween.
    Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { eased = v; });
    Tween::Value(0.0f, 10.0f, 1.0f, [&](float v) { linear = v; }).SetEase(Ease::Linear);
    Frames(30); // half a second
    EXPECT_NEAR(linear, 5.0f, 1e-3f);
    EXPECT_NEAR(eased, 7.5f, 1e-3f); // OutQuad(0.5) = 0.75
}

// --- Values at the end and completion order -------------------------------------------------

TEST_F(TweenFixture, EveryPropertyLandsExactlyOnItsTarget) {
    // make starts the tween on a fresh transform; check looks at that transform after the last
    // frame.
    struct Case {
        const char* name;
        std::function<Tween(Transform*)> make;
        std::function<void(Transform*)> check;
    };
    const Vector3 target(1.5f, -2.0f, 3.25f);
    const Quaternion turn = math::Euler(10.0f, 70.0f, 0.0f);
    const std::vector<Case> cases = {
        {"Move", [&](Transform* t) { return Tween::Move(t, target, 0.5f); },
         [&](Transform* t) { EXPECT_EQ(t->position(), target); }},
        {"LocalMove", [&](Transform* t) { return Tween::LocalMove(t, target, 0.5f); },
         [&](Transform* t) { EXPECT_EQ(t->localPosition(), target); }},
        {"Rotate", [&](Transform* t) { return Tween::Rotate(t, turn, 0.5f); },
         [&](Transform* t) { EXPECT_LT(math::Angle(t->rotation(), turn), 0.1f); }}, // Angle() is acos-limited near 0
        {"LocalRotate", [&](Transform* t) { return Tween::LocalRotate(t, Vector3(10.0f, 70.0f, 0.0f), 0.5f); },
         [&](Transform* t) { EXPECT_LT(math::Angle(t->localRotation(), turn), 0.1f); }}, // Angle() is acos-limited near 0
        {"EulerAngles", [&](Transform* t) { return Tween::EulerAngles(t, Vector3(10.0f, 70.0f, 0.0f), 0.5f); },
         [&](Transform* t) { ExpectNear(t->eulerAngles(), Vector3(10.0f, 70.0f, 0.0f), 1e-2f); }},
        {"LocalEulerAngles", [&](Transform* t) { return Tween::LocalEulerAngles(t, Vector3(0.0f, 90.0f, 0.0f), 0.5f); },
         [&](Transform* t) { ExpectNear(t->localEulerAngles(), Vector3(0.0f, 90.0f, 0.0f), 1e-2f); }},
        {"Scale", [&](Transform* t) { return Tween::Scale(t, 0.0f, 0.5f); },
         [&](Transform* t) { EXPECT_EQ(t->localScale(), Vector3(0.0f)); }},
    };
    // Under a moved, scaled parent, so world and local targets differ.
    GameObject* parent = GameObject::Create("Parent");
    // The world target (1.5, -2, 3.25) is (-1.25, -1, 1.625) in this parent's space, so a Move
    // that wrote local coordinates, or a LocalMove that wrote world ones, would miss its check.
    parent->transform()->SetPosition(Vector3(4.0f, 0.0f, 0.0f));
    parent->transform()->SetLocalScale(Vector3(2.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new child for each case keeps the tweens of one from disturbing another.
        Transform* t = GameObject::Create(c.name, parent->transform())->transform();
        bool completed = false;
        Tween tween = c.make(t).OnComplete([&] { completed = true; });
        // 0.5 s is 30 frames: after 29 the tween must still be running, and the next one ends it.
        Frames(29);
        EXPECT_FALSE(completed);
        Frames(1);
        EXPECT_TRUE(completed);
        EXPECT_TRUE(tween.IsComplete());
        EXPECT_FALSE(tween.IsActive());
        c.check(t);
    }
}

TEST_F(TweenFixture, CallbacksOfTweensEndingInOneFrameRunInStartOrder) {
    std::vector<std::string> order;
    Transform* a = GameObject::Create("A")->transform();
    Transform* b = GameObject::Create("B")->transform();
    // Different lengths and delays, all ending after 0.5 s.
    Tween::Move(b, Vector3(1.0f), 0.5f).OnComplete([&] { order.push_back("move b"); });
    // 0.25 s of delay and 0.25 s of movement end in the same frame as the plain 0.5 s tweens. It
    // still comes second, because order follows the start calls and not the delay or the target.
    Tween::Scale(a, 2.0f, 0.25f).SetDelay(0.25f).OnComplete([&] { order.push_back("scale a"); });
    Tween::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] { order.push_back("value"); });
    Tween::Move(a, Vector3(3.0f), 0.5f).SetEase(Ease::Linear).OnComplete([&] { order.push_back("move a"); });
    Frames(30);
    EXPECT_EQ(order, (std::vector<std::string>{"move b", "scale a", "value", "move a"}));
    // Finished tweens leave the active list without being killed by hand.
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

// The list of tweens changes while it is being stepped: the first callback removes an entry whose
// turn is still to come and adds a new one. The removed tween must get neither its last step nor
// its callback.
TEST_F(TweenFixture, CallbackMayStartATweenAndStopALaterOne) {
    std::vector<std::string> order;
    Transform* other = GameObject::Create("Other")->transform();
    Tween chained;
    Tween::Move(boxT, Vector3(1.0f), 0.5f).OnComplete([&] {
        order.push_back("first");
        Tween::Kill(other); // ends in this frame too, but has not been stepped yet
        chained = Tween::Scale(boxT, 0.0f, 0.2f).OnComplete([&] { order.push_back("chained"); });
    });
    Tween::Move(other, Vector3(2.0f), 0.5f).OnComplete([&] { order.push_back("killed"); });
    Frames(30);
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    EXPECT_LT(other->position().x, 2.0f); // killed before its last step: never set to its end
    // The chained tween lasts 0.2 s, which is 12 frames, and starts counting in the frame after
    // the callback that made it.
    Frames(12);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "chained"}));
    EXPECT_EQ(boxT->localScale(), Vector3(0.0f));
}

TEST_F(TweenFixture, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    bool second = false;
    // 0.1 s is 6 frames, so both tweens end in the same frame and the exception is thrown before
    // the second callback has had its turn.
    Tween::Value(0.0f, 1.0f, 0.1f, [](float) {}).OnComplete([] { throw std::runtime_error("boom"); });
    Tween::Value(0.0f, 1.0f, 0.1f, [](float) {}).OnComplete([&] { second = true; });
    Frames(6);
    EXPECT_TRUE(second);
    EXPECT_TRUE(log.ContainsFragment("boom", LogLevel::Error));
}

// --- Start value, delay, zero length ------------------------------------------------------

TEST_F(TweenFixture, StartsFromWhereTheTargetIsWhenTheDelayEnds) {
    boxT->SetPosition(Vector3(0.0f));
    // The start position is read when the delay ends, not in this call. The delay takes 30 frames,
    // run below as two halves with the outside move between them.
    Tween::Move(boxT, Vector3(10.0f, 0.0f, 0.0f), 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(15);
    boxT->SetPosition(Vector3(4.0f, 0.0f, 0.0f)); // moved by something else during the delay
    Frames(15);
    EXPECT_NEAR(boxT->position().x, 4.0f, 1e-4f); // delay just over, nothing moved yet
    // Half of the 1 s movement: 4 + 0.5 * (10 - 4) = 7. Had the start been read at the call, it
    // would be 5.
    Frames(30);
    EXPECT_NEAR(boxT->position().x, 7.0f, 1e-3f); // halfway from 4 to 10
}

TEST_F(TweenFixture, ANewTweenFirstMovesInTheNextFrame) {
    // Even a length of zero does not finish inside the call, which leaves the caller time to
    // attach callbacks or a delay.
    Tween tween = Tween::Move(boxT, Vector3(1.0f), 0.0f);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_EQ(boxT->position(), Vector3(0.0f));
    engine.Frame();
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_EQ(boxT->position(), Vector3(1.0f));
}

TEST_F(TweenFixture, EulerAnglesMoveAsNumbersWhileRotateTakesTheShortArc) {
    Transform* numbers = GameObject::Create("Numbers")->transform();
    Transform* arc = GameObject::Create("Arc")->transform();
    numbers->SetEulerAngles(Vector3(0.0f, 350.0f, 0.0f));
    arc->SetEulerAngles(Vector3(0.0f, 350.0f, 0.0f));
    // Plain numbers from 350 to 10 pass (350 + 10) / 2 = 180 halfway, whereas the rotation covers
    // the 20 degrees across 0.
    Tween::EulerAngles(numbers, Vector3(0.0f, 10.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
    Tween::Rotate(arc, Vector3(0.0f, 10.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(numbers->eulerAngles().y, 180.0f, 0.05f); // 350 -> 10 the long way round
    const float y = arc->eulerAngles().y;
    // Just under 360 and just over 0 are the same direction, so the distance to the nearer of the
    // two is measured.
    EXPECT_LT(std::min(y, 360.0f - y), 0.05f); // through 0
}

// --- Killing -----------------------------------------------------------------------------

TEST_F(TweenFixture, DestroyingTheTargetKillsItsTweensWithoutCallback) {
    int completions = 0;
    float lastValue = 0.0f;
    GameObject* child = GameObject::Create("Child", boxT);
    Tween move = Tween::Move(child->transform(), Vector3(5.0f), 0.5f).OnComplete([&] { ++completions; });
    // A value tween has no transform whose end could stop it; SetLink ties it to the box instead.
    // This matters whenever the setter uses something that dies with the object.
    Tween linked = Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { lastValue = v; })
                       .SetLink(box)
                       .OnComplete([&] { ++completions; });
    Tween survivor = Tween::Value(0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] { ++completions; });
    Frames(10);
    Destroy(box); // takes the child with it
    // Taken after Destroy and before the next frame: the setter must not be called again from here
    // on.
    const float valueAtDestroy = lastValue;
    Frames(30);
    EXPECT_EQ(completions, 1); // only the survivor
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(move.IsComplete());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_EQ(lastValue, valueAtDestroy);
    EXPECT_TRUE(survivor.IsComplete());
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

// Killing with complete set jumps to the end values and runs the callbacks; without it the tween
// stops where it is and stays silent. Both return how many tweens were stopped, so a second kill
// of the same target returns 0.
TEST_F(TweenFixture, KillByTargetWithAndWithoutCompleting) {
    int completions = 0;
    Tween::Move(boxT, Vector3(5.0f), 1.0f).OnComplete([&] { ++completions; });
    Tween::Scale(boxT, 3.0f, 1.0f).OnComplete([&] { ++completions; });
    Tween other = Tween::Move(GameObject::Create("Other")->transform(), Vector3(1.0f), 1.0f);
    Frames(5);
    EXPECT_EQ(Tween::Kill(box, /*complete=*/true), 2); // by its object: both of its transform's tweens
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(boxT->position(), Vector3(5.0f));
    EXPECT_EQ(boxT->localScale(), Vector3(3.0f));
    EXPECT_TRUE(other.IsActive());

    Tween again = Tween::Move(boxT, Vector3(0.0f), 1.0f).OnComplete([&] { ++completions; });
    Frames(5);
    EXPECT_EQ(Tween::Kill(boxT), 1);
    EXPECT_EQ(Tween::Kill(boxT), 0);
    // Enough for either 1 s tween to have ended: the untouched one has now had 80 frames and needs
    // 60, while the killed one must stay incomplete and leave the count at 2.
    Frames(70);
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(again.IsComplete());
    EXPECT_TRUE(other.IsComplete());

    Tween last = Tween::Value(0.0f, 1.0f, 1.0f, [](float) {});
    // This tween has no target to be found by, so it is stopped through its handle.
    last.Kill();
    EXPECT_FALSE(last.IsActive());
    EXPECT_EQ(Tween::Kill(nullptr), 0);
}

TEST_F(TweenFixture, AMissingTransformGivesAnInactiveTweenAndAnError) {
    // The error is reported at the call, yet the result can still be chained like any other tween;
    // its callback must not run.
    Tween tween = Tween::Move(nullptr, Vector3(1.0f), 1.0f).OnComplete([] { FAIL(); });
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(log.ContainsFragment("missing or destroyed transform", LogLevel::Error));
    // Longer than the 60 frames the tween would have taken, so a late callback would show.
    Frames(70);
}

// --- Time ---------------------------------------------------------------------------------

TEST_F(TweenFixture, TimeScaleZeroPausesAndUnscaledTweensRunOn) {
    float scaled = 0.0f, unscaled = 0.0f;
    Tween a = Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    Tween b = Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetIgnoreTimeScale();
    Frames(30);
    Time::SetTimeScale(0.0f);
    const float held = scaled;
    Frames(120);
    EXPECT_EQ(scaled, held);
    EXPECT_TRUE(a.IsActive());
    EXPECT_TRUE(b.IsComplete());
    EXPECT_EQ(unscaled, 1.0f);
    // 0.5 s is left, and at double speed that takes 0.25 s, or 15 frames.
    Time::SetTimeScale(2.0f); // the rest takes a quarter of a second
    Frames(15);
    EXPECT_TRUE(a.IsComplete());
    EXPECT_EQ(scaled, 1.0f);
}

// --- Awaiting -------------------------------------------------------------------------------

Task FlyThenShrink(Transform* item, std::vector<std::string>* steps) {
    // The awaited result is true when the tween ran to its end and false when it was killed. The
    // routine keeps bare pointers across the wait, so the item and the list must outlive it.
    const bool moved = co_await Tween::Move(item, Vector3(0.0f, 1.0f, 0.0f), 0.8f);
    steps->push_back(moved ? "moved" : "move killed");
    Tween shrink = Tween::Scale(item, 0.0f, 0.2f);
    const bool shrunk = co_await shrink; // an lvalue: the awaiter may be a copy
    steps->push_back(shrunk ? "shrunk" : "shrink killed");
}

TEST_F(TweenFixture, ARoutineAwaitsTweensOneAfterAnother) {
    std::vector<std::string> steps;
    Host* host = GameObject::Create("Customer")->AddComponent<Host>();
    host->StartCoroutine(FlyThenShrink(boxT, &steps));
    Frames(48); // the move ends in frame 48; the routine sees it in the next frame
    EXPECT_TRUE(steps.empty());
    Frames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"moved"}));
    EXPECT_EQ(boxT->position(), Vector3(0.0f, 1.0f, 0.0f));
    // 12 frames for the 0.2 s shrink, and one more for the routine to notice that it has ended.
    Frames(13);
    EXPECT_EQ(steps, (std::vector<std::string>{"moved", "shrunk"}));
    EXPECT_EQ(boxT->localScale(), Vector3(0.0f));
}

TEST_F(TweenFixture, AnAwaitedTweenThatIsKilledResumesTheRoutine) {
    std::vector<std::string> steps;
    Host* host = GameObject::Create("Customer")->AddComponent<Host>();
    host->StartCoroutine(FlyThenShrink(boxT, &steps));
    Frames(10);
    // A kill must wake the waiting routine too, or it would hang for good. It then goes on to the
    // shrink, which the second kill stops well before its 12 frames are over.
    Tween::Kill(boxT);
    Frames(2);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], "move killed");
    Tween::Kill(boxT);
    Frames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"move killed", "shrink killed"}));
}

TEST_F(TweenFixture, AwaitingAnEmptyTweenDoesNotWait) {
    std::vector<std::string> steps;
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    // The list is passed as a parameter, which the coroutine keeps in its own frame; a capture
    // would live in the temporary lambda and be gone after this statement.
    host->StartCoroutine([](std::vector<std::string>* out) -> Task {
        co_await Tween{};
        out->push_back("done");
    }(&steps));
    // No frame has been run: StartCoroutine executes the routine up to its first real wait, and an
    // empty tween is none.
    EXPECT_EQ(steps, (std::vector<std::string>{"done"}));
}

} // namespace

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

class Host : public Component {
public:
    std::vector<std::string> steps;
    std::shared_ptr<int> pings = std::make_shared<int>(0); // outlives the component
    void Ping() { ++*pings; }
};

/// Counts frames alive; a frame destroyed without finishing shows as cancelled.
struct FrameProbe {
    std::shared_ptr<int> destroyed;
    // Runs when a routine finishes as well as when its frame is destroyed in the middle of a wait,
    // so the count has to be read together with the recorded steps.
    ~FrameProbe() {
        if (destroyed) ++*destroyed;
    }
};

// Parameters are copied into the coroutine frame, which keeps the shared counter alive. The host
// is a plain pointer and must still exist whenever the routine resumes.
Task Steps(Host* host, std::shared_ptr<int> destroyed) {
    FrameProbe probe{std::move(destroyed)};
    host->steps.push_back("begin");
    co_await WaitForSeconds{1.0f};
    host->steps.push_back("after 1s");
    co_await NextFrame{};
    host->steps.push_back("next frame");
}

class Routine : public ::testing::Test {
protected:
    // Member order matters: the engine is built before the initialisers below create objects, and
    // it is destroyed after the other members.
    Engine engine;
    LogCapture log;
    GameObject* go = GameObject::Create("Host");
    Host* host = go->AddComponent<Host>();
    std::shared_ptr<int> destroyed = std::make_shared<int>(0);
};

TEST_F(Routine, WaitsForGameTimeAndFrames) {
    host->StartCoroutine(Steps(host, destroyed));
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
    engine.RunFor(0.95);
    EXPECT_EQ(host->steps.size(), 1u);
    // Stepping until the step appears avoids naming the exact frame in which the summed frame
    // times reach one second.
    ASSERT_TRUE(engine.RunUntil([&] { return host->steps.size() == 2; }, 0.1));
    EXPECT_GE(Time::time(), 1.0);
    engine.Frame();
    EXPECT_EQ(host->steps.back(), "next frame");
    EXPECT_EQ(*destroyed, 1);
}

TEST_F(Routine, GameTimeStopsWithTheTimeScaleButRealTimeDoesNot) {
    Time::SetTimeScale(0.0f);
    bool gameDone = false, realDone = false;
    // State goes in as parameters rather than captures. The lambda is a temporary that is gone
    // after this statement, while the coroutine lives on in its own frame; the reference points at
    // a local of the test.
    host->StartCoroutine([](bool& done) -> Task {
        co_await WaitForSeconds{0.1f};
        done = true;
    }(gameDone));
    host->StartCoroutine([](bool& done) -> Task {
        co_await WaitMilliseconds{100};
        done = true;
    }(realDone));
    engine.RunFor(0.5);
    EXPECT_FALSE(gameDone);
    EXPECT_TRUE(realDone);
}

TEST_F(Routine, ZeroWaitsResumeInALaterFrameNotTheSameOne) {
    long long resumedAt = -1;
    engine.Frame();
    const long long startedAt = Time::frameCount();
    host->StartCoroutine([](long long& at) -> Task {
        // Even a wait of zero has to suspend. If it went straight on, the recorded frame would be
        // startedAt itself.
        co_await WaitForSeconds{0.0f};
        at = Time::frameCount();
    }(resumedAt));
    engine.Frame();
    EXPECT_EQ(resumedAt, startedAt + 1);
}

TEST_F(Routine, DeactivationStopsRoutinesButNotAsyncOnes) {
    int asyncSteps = 0;
    host->StartCoroutine(Steps(host, destroyed));
    host->StartAsync([](int& n) -> Task {
        // Never finishes by itself, so it ends only when its frame is destroyed.
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    }(asyncSteps));
    go->SetActive(false);
    EXPECT_EQ(*destroyed, 1); // destroyed at once, never resumed
    engine.RunFor(2.0);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
    // Two seconds at 60 frames a second give about 120 steps.
    EXPECT_GT(asyncSteps, 100);
    // Starting a routine on an inactive object is refused with a warning, and the returned handle
    // is not running.
    EXPECT_EQ(host->StartCoroutine(Steps(host, destroyed)).running(), false);
    EXPECT_TRUE(log.ContainsFragment("game object 'Host' is inactive", LogLevel::Warning));

    const int before = asyncSteps;
    Destroy(go);
    engine.RunFor(0.5);
    EXPECT_EQ(asyncSteps, before);
}

TEST_F(Routine, ARoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    host->StartCoroutine([](Host* h) -> Task {
        h->steps.push_back("a");
        // The routine is executing while its object is switched off, so its frame cannot be
        // destroyed yet. It runs on through "b" and is dropped at the wait.
        h->gameObject()->SetActive(false);
        h->steps.push_back("b");
        co_await NextFrame{};
        h->steps.push_back("never");
    }(host));
    engine.RunFor(0.2);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Routine, AwaitingTasksRoutinesAndConditions) {
    bool flag = false;
    auto inner = [](Host* h) -> Task {
        co_await WaitForSeconds{0.5f};
        h->steps.push_back("inner");
    };
    Coroutine other = host->StartCoroutine([](Host* h) -> Task {
        co_await WaitForSeconds{1.0f};
        h->steps.push_back("other");
    }(host));
    host->StartCoroutine([](Host* h, Task t, Coroutine o, bool& f) -> Task {
        // A Task is moved in, which hands the nested work to the awaiter. A Coroutine is a
        // copyable handle to a routine that is already running.
        co_await std::move(t);
        co_await o;
        h->steps.push_back("joined");
        co_await WaitUntil{[&f] { return f; }};
        h->steps.push_back("flag");
    }(host, inner(host), other, flag));
    // The waits overlap: inner ends at 0.5 s and other at 1.0 s, so "joined" is there by 1.2 s.
    // One after the other they would need 1.5 s.
    engine.RunFor(1.2);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"inner", "other", "joined"}));
    flag = true;
    engine.Frame();
    EXPECT_EQ(host->steps.back(), "flag");
}

TEST_F(Routine, ConditionsThatOwnStateSurviveTheWait) {
    bool flag = false;
    int resumed = 0;
    host->StartCoroutine([](bool& f, int& n) -> Task {
        auto owned = std::make_shared<int>(1);
        // The condition owns a shared pointer and is called again in later frames, so the awaiter
        // must keep a valid copy for the whole wait.
        auto ready = [owned, &f] { return f && *owned == 1; };
        co_await WaitUntil{ready};
        ++n;
    }(flag, resumed));
    engine.Frame();
    flag = true;
    engine.Frame();
    EXPECT_EQ(resumed, 1);
}

TEST_F(Routine, AnExceptionInANestedTaskReachesTheAwaiterAndIsLoggedAtTheTop) {
    host->StartCoroutine([](Host* h) -> Task {
        try {
            co_await []() -> Task {
                // Waiting a frame first means the exception is thrown during a later resume, not
                // while the awaiter is still making the call.
                co_await NextFrame{};
                throw std::runtime_error("inner failed");
            }();
        } catch (const std::runtime_error& e) {
            h->steps.push_back(e.what());
        }
        throw std::logic_error("outer failed");
    }(host));
    engine.RunFor(0.1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"inner failed"}));
    EXPECT_TRUE(log.Contains("Routine failed: outer failed"));
}

// A Task hands control to the one it awaits and back without growing the stack: by symmetric
// transfer, or by the resume loop where there is no tail call (the web build, and the
// resume_loop copy of this suite). Half a million tasks that end at once, awaited one after
// another, would overflow any stack that grew with each.
TEST_F(Routine, AwaitingTasksThatEndAtOnceNeverGrowsTheStack) {
    constexpr int kTasks = 500'000;
    int ended = 0;
    host->StartCoroutine([](int& count) -> Task {
        for (int i = 0; i < kTasks; ++i) co_await [](int& c) -> Task {
            ++c;
            co_return;
        }(count);
    }(ended));
    EXPECT_EQ(ended, kTasks); // all before the first wait, so all inside StartCoroutine
}

Task Nested(int depth, std::vector<int>& unwound) {
    if (depth == 0) {
        co_await NextFrame{};
    } else {
        co_await Nested(depth - 1, unwound);
    }
    unwound.push_back(depth);
}

TEST_F(Routine, ADeepChainWaitsAtItsBottomThenEndsLevelByLevelInOneFrame) {
    constexpr int kDepth = 20'000;
    std::vector<int> unwound;
    host->StartCoroutine(Nested(kDepth, unwound));
    EXPECT_TRUE(unwound.empty());
    engine.Frame();
    ASSERT_EQ(unwound.size(), static_cast<std::size_t>(kDepth + 1));
    for (int i = 0; i <= kDepth; ++i) ASSERT_EQ(unwound[static_cast<std::size_t>(i)], i);
}

TEST_F(Routine, ARoutineStartedInsideAnotherRunsToItsFirstWaitAndTheFirstGoesOn) {
    host->StartCoroutine([](Host* h) -> Task {
        co_await [](Host* h2) -> Task {
            h2->steps.push_back("inner task");
            Routines::Start([](Host* h3) -> Task {
                co_await []() -> Task { co_return; }();
                h3->steps.push_back("started");
                co_await NextFrame{};
                h3->steps.push_back("started, next frame");
            }(h2));
            h2->steps.push_back("after start");
            co_return;
        }(h);
        h->steps.push_back("outer");
        co_await NextFrame{};
        h->steps.push_back("outer, next frame");
    }(host));
    EXPECT_EQ(host->steps, (std::vector<std::string>{"inner task", "started", "after start", "outer"}));
    engine.Frame();
    EXPECT_EQ(host->steps, (std::vector<std::string>{"inner task", "started", "after start", "outer",
                                                     "started, next frame", "outer, next frame"}));
}

TEST_F(Routine, StopCoroutineDestroysTheFrameAndNestedTasks) {
    Coroutine c = host->StartCoroutine([](std::shared_ptr<int> d) -> Task {
        FrameProbe outer{d};
        co_await [](std::shared_ptr<int> d2) -> Task {
            FrameProbe inner{d2};
            co_await WaitForSeconds{10.0f};
        }(d);
    }(destroyed));
    engine.Frame();
    host->StopCoroutine(c);
    // One count for the outer frame and one for the nested frame it was waiting on.
    EXPECT_EQ(*destroyed, 2);
    EXPECT_FALSE(c.running());
    // Runs past the 10 s wait to show that nothing tries to resume the destroyed frames.
    engine.RunFor(11.0);
    EXPECT_EQ(*destroyed, 2);
}

TEST_F(Routine, DelayedCallsFireOnceAndCancelAll) {
    // A shared copy of the counter, since the host is destroyed below and must not be read after
    // that.
    auto pings = host->pings;
    host->Invoke(&Host::Ping, 0.5f);
    host->Invoke(&Host::Ping, 1.0f);
    EXPECT_TRUE(host->IsInvoking());
    engine.RunFor(0.6);
    EXPECT_EQ(*pings, 1);
    host->CancelInvoke();
    EXPECT_FALSE(host->IsInvoking());
    // Passes the 1.0 s mark at which the cancelled call was due.
    engine.RunFor(1.0);
    EXPECT_EQ(*pings, 1);

    host->Invoke(&Host::Ping, 0.1f);
    Destroy(host);
    engine.RunFor(0.5);
    EXPECT_EQ(*pings, 1);
}

TEST_F(Routine, EndOfFrameRunsAfterLateUpdateInTheSameFrame) {
    long long at = -1;
    engine.Frame();
    host->StartCoroutine([](long long& f) -> Task {
        co_await EndOfFrame{};
        f = Time::frameCount();
    }(at));
    EXPECT_EQ(at, -1);
    engine.Frame();
    // One frame had passed before the start, so the routine resumed within frame 2 and did not
    // slip to a later one.
    EXPECT_EQ(at, 2);
}

} // namespace

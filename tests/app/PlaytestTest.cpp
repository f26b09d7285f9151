#include "app/Playtest.hpp"
#include "app/PlaytestRecorder.hpp"
#include "app/ShownTexts.hpp"
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/DeviceClock.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventTrigger.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace engine;

namespace {

// The scripts spell this index out as "load 20", so the two must change together.
constexpr int TestScene = 20;

/// Logs the name of the collider under every finger that goes down on the world.
class TapProbe : public Component {
public:
    void Update() override {
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch touch = Input::GetTouch(i);
            // A finger is reported in later phases too; taking the first one alone gives one log
            // line a tap. Without a main camera there is no ray to cast.
            if (touch.phase != TouchPhase::Began || !Camera::main()) continue;
            RaycastHit hit;
            if (Physics::Raycast(Camera::main()->ScreenPointToRay(touch.position), hit))
                Log::Info("tapped " + hit.collider->gameObject()->name);
        }
    }
};

// The position is the middle of the box, so half of the size lies on either side: the floor at y
// -0.5 with height 1 has its top at y 0, and the box at x 3 spans 2.5 to 3.5. The distance checks
// below rely on that half metre.
GameObject* MakeBox(const std::string& name, Vector3 at, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
}

/// A floor, the player facing +Z, a box ahead to the right, a HUD with a button that hides
/// the box, a hidden full-screen popup, a name field, a label, a hold control, and the
/// on-screen stick and look area under a canvas group.
void BuildScene(Scene&) {
    MakeBox("Floor", {0, -0.5f, 0}, {60, 1, 60});
    GameObject* box = MakeBox("Box", {3, 0.5f, 8}, {1, 1, 1});
    // Seen from the eye at height 1.6 it lies 28.4 m up and 3 m ahead, a pitch of about 84
    // degrees.
    MakeBox("HighBox", {0, 30, 3}, {1, 1, 1}); // far above the pitch limit
    GameObject::Create("World")->AddComponent<TapProbe>();

    Canvas* controls = UiBuilder::MakeCanvas("Controls", 0);
    // The group spans both the stick and the look area, so a test can hide the two together by
    // setting one alpha to 0.
    controls->gameObject()->AddComponent<CanvasGroup>();
    auto* stick = UiBuilder::MakePanel("Stick", controls->transform(), RectSpec::At({0, 0}, {150, 150}, {200, 200}))
                      ->gameObject()
                      ->AddComponent<Joystick>();
    auto* look = UiBuilder::MakePanel("Look", controls->transform(), RectSpec::At({1, 0}, {0, 0}, {960, 1080}))
                     ->gameObject()
                     ->AddComponent<TouchLookArea>();

    Canvas* hud = UiBuilder::MakeCanvas("HUD", 1);
    Button* hide = UiBuilder::MakeButton("Hide", hud->transform(), RectSpec::At({1, 1}, {-40, -40}, {240, 120}), "Hide");
    // The box is passed as the listener's target and comes back as an Object pointer, hence the
    // cast. Pressing the button therefore has an effect that a script can check with "expect
    // active Box false".
    hide->onClick.AddPersistentListener(box, [](Object* target) { static_cast<GameObject*>(target)->SetActive(false); });
    Button* locked = UiBuilder::MakeButton("Locked", hud->transform(), RectSpec::At({0, 1}, {40, -40}, {240, 120}), "");
    locked->interactable = false;
    InputField* field = UiBuilder::MakeInputField("Name", hud->transform(), RectSpec::Centered({400, 80}, {0, 300}));
    field->onEndEdit.AddPersistentListener([](std::string text) { Log::Info("name " + text); });
    UiBuilder::MakeText("Label", hud->transform(), RectSpec::Centered({400, 80}, {0, -300}), "Hello there");
    auto* hold = UiBuilder::MakePanel("Hold", hud->transform(), RectSpec::Centered({120, 120}, {-300, 0}))
                     ->gameObject()
                     ->AddComponent<EventTrigger>();
    // Both hold listeners log the game time in whole tenths of a second, so a press at 2.34 s
    // reads "hold down at 23". Tests subtract the two numbers to get the length of the hold, which
    // makes the wording of these lines part of what they parse.
    hold->onPointerDown.AddPersistentListener([] { Log::Info("hold down at " + std::to_string(int(Time::time() * 10))); });
    hold->onPointerUp.AddPersistentListener([] { Log::Info("hold up at " + std::to_string(int(Time::time() * 10))); });
    Slider* level = UiBuilder::MakeSlider("Level", hud->transform(), RectSpec::Centered({600, 60}, {0, -450}), 0.0f, 10.0f);
    // Logs ten times the value as a whole number: a quarter of the 0 to 10 range is 2.5 and reads
    // "level 25".
    level->onValueChanged.AddPersistentListener([](float value) { Log::Info("level " + std::to_string(int(value * 10))); });
    // Stretched over the whole canvas and made last, it covers the other HUD widgets once a test
    // activates it. The HUD's canvas has the higher order, so the popup covers the stick as well.
    GameObject* popup = UiBuilder::MakePanel("Popup", hud->transform(), RectSpec::Stretch())->gameObject();
    popup->SetActive(false);

    GameObject* body = GameObject::Create("Player");
    body->AddComponent<CharacterController>();
    GameObject* eye = GameObject::Create("Eye", body->transform());
    eye->tag = "MainCamera";
    eye->transform()->SetLocalPosition({0, 1.6f, 0});
    eye->AddComponent<Camera>();
    auto* fpc = body->AddComponent<FirstPersonController>();
    // The controller gets its stick and look area by these two pointers. Tests clear the first or
    // deactivate the second to push the driver onto keys and mouse.
    fpc->joystick = stick;
    fpc->lookArea = look;
}

// What one script run gave. The code is 0 when the script passed, 1 when a line failed and 2 when
// there was nothing to run; the output is the printed text, compared to the letter in many tests.
struct Outcome {
    int code;
    std::string output;
};

class Playtest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the prefs and the log capture
    // are in place before the engine exists and outlast it. Keep the engine last.
    ScopedPrefs prefs;
    LogCapture quiet; // keeps the console clean; the driver keeps its own capture
    Engine engine;

    void SetUp() override {
        // The scene has to be registered before it can be loaded by index. Two frames then pass
        // before a test looks up objects or runs a script; tests that reload the scene by hand
        // repeat the same two frames.
        SceneManager::Register(TestScene, "PlaytestScene", BuildScene);
        SceneManager::LoadScene(TestScene);
        engine.Frame();
        engine.Frame();
    }

    Outcome Run(std::string_view script) {
        std::ostringstream out;
        const int code = app::RunPlaytestScript(engine, script, out);
        return {code, out.str()};
    }

    /// An object by path from a root, inactive ones included.
    GameObject* Find(std::string_view path) {
        // Splits at the first slash: "HUD/Popup" looks up the root "HUD" and then "Popup" below
        // it. A path without a slash is the root's whole name. The result is null when either part
        // is missing.
        const std::size_t slash = path.find('/');
        GameObject* root = GameObject::Find(path.substr(0, slash));
        if (!root || slash == std::string_view::npos) return root;
        Transform* child = root->transform()->Find(path.substr(slash + 1));
        return child ? child->gameObject() : nullptr;
    }
    // Looked up on each call instead of kept, because "load" and "restart" build the scene again
    // and a stored pointer would still refer to the old player.
    FirstPersonController* player() { return engine.FindObjectOfType<FirstPersonController>(); }
    Vector3 feet() { return player()->transform()->position(); }
};

// A macro and not a function, so that a failure is reported at the line of the test that used it,
// with the script's own output beside it. The do/while makes it a single statement that needs its
// semicolon.
#define EXPECT_PASSES(script)                                                                                     \
    do {                                                                                                          \
        const Outcome outcome_ = Run(script);                                                                     \
        EXPECT_EQ(outcome_.code, 0) << outcome_.output;                                                           \
    } while (false)

TEST_F(Playtest, WalkAimAndPressAButtonThatHidesTheBox) {
    const Outcome outcome = Run(R"(# walk to the box, look at it, hide it from the HUD
walk Box
aim Box
expect active Box true
press HUD/Hide
expect active Box false
)");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    // The comment line is not counted: six lines of script give 5 commands.
    EXPECT_EQ(outcome.output, "playtest passed: 5 commands\n");
}

TEST_F(Playtest, SlideMovesASliderOneChangeAMove) {
    const Outcome outcome = Run("slide HUD/Level 0.25 0.5 1\n");
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    auto* level = GameObject::Find("HUD/Level")->GetComponent<Slider>();
    // Fraction 1 of a 0 to 10 slider. An exact end matters here, since a finger stopping slightly
    // short of the track's end would leave something like 9.9.
    EXPECT_FLOAT_EQ(level->value(), 10.0f); // the right end exactly
    // Down at a quarter, then one change for each move.
    EXPECT_EQ(quiet.Count("level 25"), 1u);
    EXPECT_EQ(quiet.Count("level 50"), 1u);
    EXPECT_EQ(quiet.Count("level 100"), 1u);
}

TEST_F(Playtest, WalkGoesThroughTheJoystickAndStopsWithinReach) {
    EXPECT_PASSES("walk Box");
    const Vector3 box{3, 0.5f, 8};
    // The gap on the ground between the player and the box's side, not its centre: on each axis
    // the half metre of the box is taken off and the rest is held at 0 or above. From the start at
    // the origin that is 2.5 and 7.5, so 7.91 m; a player standing at x 3, z 6 would be 1.5 m
    // away.
    const float distance = glm::length(Vector2(std::max(std::abs(feet().x - box.x) - 0.5f, 0.0f),
                                               std::max(std::abs(feet().z - box.z) - 0.5f, 0.0f)));
    EXPECT_LE(distance, app::PlaytestReachMetres);
    EXPECT_GT(distance, app::PlaytestReachMetres - 0.2f) << "stops as soon as it is within reach";
    EXPECT_EQ(Prefs::GetInt("MovingTutorial"), 1) << "it walked through the controller";
    EXPECT_FALSE(engine.FindObjectOfType<Joystick>()->isHeld()) << "the finger is lifted afterwards";
}

TEST_F(Playtest, WalkUsesTheKeysWhenThereIsNoJoystick) {
    // With no joystick set the driver has to hold movement keys instead, and W must be up again
    // once the walk ends.
    player()->joystick = nullptr;
    EXPECT_PASSES("walk Box");
    EXPECT_FALSE(Input::GetKey(Key::W));
    // This measures to the box's centre, so the bound is wider: a corner lies 0.71 m from the
    // centre, and a player within reach of the box can be at most that much further from its
    // middle.
    EXPECT_LT(glm::length(Vector2(feet().x - 3.0f, feet().z - 8.0f)), app::PlaytestReachMetres + 0.75f);
}

TEST_F(Playtest, AimBringsTheCentreUnderTheViewCentreWithTouchOrMouse) {
    // Touch has to come first, because the second pass switches the look area off and nothing
    // switches it on again.
    for (const bool touch : {true, false}) {
        // Turned away before both passes, so that the mouse pass cannot succeed merely because the
        // touch pass already left the view on the box.
        player()->transform()->SetLocalRotation(math::Euler(0, -60, 0));
        if (!touch) player()->lookArea->gameObject()->SetActive(false); // desktop: mouse look
        EXPECT_PASSES("aim Box");
        const Transform* eye = player()->camera()->transform();
        const Vector3 want = glm::normalize(Vector3{3, 0.5f, 8} - eye->position());
        // The dot product of two unit vectors is the cosine of the angle between them, and the
        // cosine falls as the angle grows. Being greater than the tolerance's cosine thus means
        // the view is off by less than the tolerance.
        EXPECT_GT(glm::dot(eye->forward(), want), std::cos(glm::radians(app::PlaytestAimToleranceDeg))) << touch;
        EXPECT_GT(player()->pitch(), 0.0f) << "looks down at the box";
        // A held mouse button would leak into whatever runs next, so the driver must have let go
        // of it.
        EXPECT_FALSE(Input::GetMouseButton(1));
    }
}

TEST_F(Playtest, PressHoldTypeAndTapGoThroughTheEventSystem) {
    // "type" takes the rest of its line raw, so the "#" in the middle belongs to the text and
    // starts no comment. The tap is checked with "until" because the probe reports it in its own
    // Update, which may come after the command has ended.
    EXPECT_PASSES(R"(type HUD/Name corner shop  # taken as written
expect text HUD/Name "corner shop  # taken as written"
expect log "name corner shop  # taken as written"
expect text HUD/Label "Hello there"
expect text HUD/Hide "Hide"
hold HUD/Hold 1.5
tap Box
until log "tapped Box" within 0.5
)");
    // The hold lasted its 1.5 s between the press and the release.
    int down = -1, up = -1;
    for (const auto& line : quiet.lines()) {
        // The offsets are the lengths of the two prefixes, 13 and 11 characters, which leave just
        // the number of tenths for stoi. A down of -1 after the loop means that the press was
        // never logged.
        if (line.text.rfind("hold down at ", 0) == 0) down = std::stoi(line.text.substr(13));
        if (line.text.rfind("hold up at ", 0) == 0) up = std::stoi(line.text.substr(11));
    }
    ASSERT_GE(down, 0);
    // 1.5 s is 15 tenths. Both times were cut to whole tenths separately, so the difference may be
    // one off.
    EXPECT_NEAR(up - down, 15, 1);
}

TEST_F(Playtest, SeedLoadSetWaitAndKey) {
    // The first number drawn after seeding with 42 serves as the reference for the end of this
    // test.
    Random::InitState(42);
    const std::uint32_t first = Random::NextUInt();
    const double before = Time::realtimeSinceStartup();
    EXPECT_PASSES(R"(seed 42
set Cash float 12.5
set Level int 3
set MarketName string MY #1 SHOP
wait 1.5
key W 1
load 20
)");
    // The 1.5 s wait and the key held for 1 s; the other commands have to take next to no time.
    EXPECT_NEAR(Time::realtimeSinceStartup() - before, 2.5, 0.1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash"), 12.5f);
    EXPECT_EQ(Prefs::GetInt("Level"), 3);
    EXPECT_EQ(Prefs::GetString("MarketName"), "MY #1 SHOP");
    EXPECT_NEAR(feet().z, 0.0f, 0.01f) << "load 20 built the scene again";
    EXPECT_EQ(Prefs::GetInt("MovingTutorial"), 1) << "the key walked the old player";

    // A different seed moves the generator away first, so the last check can hold only if the
    // script itself seeded it. That script has no other command, which leaves no playing between
    // the seeding and the draw.
    Random::InitState(7);
    EXPECT_PASSES("seed 42");
    EXPECT_EQ(Random::NextUInt(), first);
}

// What the browser's frame callback relies on: a run stepped by its owner runs exactly one frame
// a step, plays the lines that need no frame within a step, and never runs a frame of its own.
TEST_F(Playtest, ARunSteppedByItsOwnerRunsOneFrameAStep) {
    const struct {
        const char* script;
        int frames;      ///< frames the script runs
        int code;
        const char* out;
    } cases[] = {
        {"set A int 1\nframes 3\nexpect key A = 1\nframes 2\n", 5, 0, "playtest passed: 4 commands\n"},
        {"set A int 1\nexpect key A = 1\n", 0, 0, "playtest passed: 2 commands\n"},
        {"frames 2\nexpect key B = 2\nframes 9\n", 2, 1, "line 2: expected key B = 2, but key B is absent"},
        {"# nothing\n", 0, 2, "playtest: the script has no commands\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        app::PlaytestRun run(engine, c.script, out);
        const long long before = Time::frameCount();
        int steps = 0;
        while (run.Step()) {
            ++steps;
            EXPECT_EQ(Time::frameCount() - before, steps - 1) << c.script << "no frame before its step";
            ASSERT_LT(steps, 100) << c.script;
        }
        EXPECT_EQ(Time::frameCount() - before, c.frames) << c.script;
        EXPECT_EQ(run.code(), c.code) << c.script;
        EXPECT_NE(out.str().find(c.out), std::string::npos) << c.script << out.str();
        EXPECT_FALSE(run.Step()) << c.script << "a run over stays over";
        EXPECT_EQ(Time::frameCount() - before, c.frames) << c.script;
    }
}

TEST_F(Playtest, RestartReadsTheSaveBackAndBuildsTheSceneAgain) {
    EXPECT_PASSES(R"(set Cash float 7.5
key W 1
restart
expect key Cash = 7.5
)");
    // W was held for a second before the restart, so standing at z 0 again shows a new player and
    // not the old one.
    EXPECT_NEAR(feet().z, 0.0f, 0.01f) << "the scene was built again";
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash"), 7.5f);
    // "restart" takes no value, and an extra word is an error instead of being ignored.
    const Outcome extra = Run("restart now");
    EXPECT_EQ(extra.code, 1);
    EXPECT_NE(extra.output.find("line 1:"), std::string::npos) << extra.output;
}

TEST_F(Playtest, AtComparesWhereAnObjectStandsWithStoredFloats) {
    // "expect at OBJECT PREFIX" reads the floats PREFIX_x, PREFIX_y and PREFIX_z. The box stands
    // at 3, 0.5, 8, so a stored z of 8.02 is already too far off. The cases share one set of
    // prefs, hence a prefix for each: with a common one, the case that lacks its z key would find
    // the z stored by an earlier case.
    const struct {
        const char* script;
        bool holds;
        const char* why;
    } cases[] = {
        {"set A_x float 3\nset A_y float 0.5\nset A_z float 8\nexpect at Box A\n", true, ""},
        {"set B_x float 3\nset B_y float 0.5\nset B_z float 8.02\nexpect at Box B\n", false, "B_z is 8.02"},
        {"set C_x float 3\nset C_y float 0.5\nexpect at Box C\n", false, "no key C_z is stored"},
        {"expect at Nowhere A\n", false, "no object at Nowhere"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.script);
        EXPECT_EQ(outcome.code, c.holds ? 0 : 1) << c.script << outcome.output;
        if (!c.holds) {
            EXPECT_NE(outcome.output.find(c.why), std::string::npos) << outcome.output;
        }
    }
}

// A recording replays the same input in the same frames: the tap, the hold and the typing of the
// script land on the same widgets, and the replay leaves the same log and saved state.
TEST_F(Playtest, ARecordingReplaysTheSameInputInTheSameFrames) {
    const std::string file = ::testing::TempDir() + "playtest-recording.play";
    const char* script = R"(seed 9
set Cash float 4.5
type HUD/Name corner "shop" \ back
hold HUD/Hold 0.5
tap Box
wait 0.25
input wheel 0 -1.5
walk Box
aim Box
)";
    auto run = [&](std::string_view text, app::PlaytestRecorder* recorder) {
        std::ostringstream out;
        if (recorder) recorder->Start(engine, 1);
        const int code = app::RunPlaytestScript(engine, text, out, recorder);
        if (recorder) {
            EXPECT_TRUE(recorder->Finish()) << recorder->error();
        }
        EXPECT_EQ(code, 0) << out.str();
        // The hold's lines carry the game time, which the replay starts at a later point of.
        std::vector<std::string> lines;
        int holdDown = 0;
        for (const auto& line : quiet.lines()) {
            if (line.text.rfind("hold down at ", 0) == 0) {
                holdDown = std::stoi(line.text.substr(13));
            } else if (line.text.rfind("hold up at ", 0) == 0) {
                lines.push_back("held " + std::to_string(std::stoi(line.text.substr(11)) - holdDown));
            } else {
                lines.push_back(line.text);
            }
        }
        quiet.Clear();
        return lines;
    };
    const long long firstFrame = Time::frameCount();
    DeviceClock::Fix(LocalDateTime{2026, 12, 24, 10, 0, 0});
    app::PlaytestRecorder recorder(file);
    ASSERT_TRUE(recorder.ok()) << recorder.error();
    const std::vector<std::string> played = run(script, &recorder);
    const long long framesPlayed = Time::frameCount() - firstFrame;
    const Vector3 where = feet();

    std::ifstream in(file);
    std::stringstream recording;
    recording << in.rdbuf();
    for (const char* expected : {"seed 9\n", "date 2026-12-24T10:00:00\n", "set Cash float 4.5\n", R"(input text "corner \"shop\" \\ back")" "\n",
                                 "input key Return down\n", "input touch 0 began ", "input touch 0 ended ",
                                 "input wheel 0 -1.5\n"})
        EXPECT_NE(recording.str().find(expected), std::string::npos) << expected << " in\n" << recording.str();

    // Back to the start, then the recording alone.
    Prefs::SetFloat("Cash", 0.0f);
    SceneManager::LoadScene(TestScene);
    engine.Frame();
    engine.Frame();
    quiet.Clear();
    const long long replayFirst = Time::frameCount();
    DeviceClock::Fix(LocalDateTime{2031, 7, 1, 0, 0, 5});
    const std::vector<std::string> replayed = run(recording.str(), nullptr);
    EXPECT_EQ(DeviceClock::Now(), (LocalDateTime{2026, 12, 24, 10, 0, 0})) << "the replay shows the recorded date";
    DeviceClock::Fix(std::nullopt);
    EXPECT_EQ(Time::frameCount() - replayFirst, framesPlayed);
    EXPECT_EQ(replayed, played);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash"), 4.5f);
    EXPECT_NEAR(glm::length(feet() - where), 0.0f, 1e-4f);
    std::remove(file.c_str());
}

TEST_F(Playtest, ARecordingThatCannotBeWrittenSaysWhy) {
    app::PlaytestRecorder intoFolder(::testing::TempDir());
    EXPECT_FALSE(intoFolder.ok());
    EXPECT_NE(intoFolder.error().find("it is a folder"), std::string::npos) << intoFolder.error();
    app::PlaytestRecorder nowhere("/nonexistent-folder/recording.play");
    EXPECT_FALSE(nowhere.ok());
    EXPECT_NE(nowhere.error().find("cannot be written"), std::string::npos) << nowhere.error();
    EXPECT_FALSE(nowhere.Finish());
    // A pipe with no reader is refused at once rather than holding the start up in open().
    const std::string pipe = ::testing::TempDir() + "playtest-recording-pipe";
    std::remove(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    app::PlaytestRecorder intoPipe(pipe);
    EXPECT_NE(intoPipe.error().find("it is not a regular file"), std::string::npos) << intoPipe.error();
    std::remove(pipe.c_str());
}

// Until the recording starts the file is as it was: a run refused at its start keeps an old
// recording and leaves no new empty one behind.
TEST_F(Playtest, ARecordingFileIsOnlyChangedOnceTheRecordingStarts) {
    const std::string old = ::testing::TempDir() + "playtest-old-recording.play";
    const std::string fresh = ::testing::TempDir() + "playtest-new-recording.play";
    std::ofstream(old) << "an older recording\n";
    std::remove(fresh.c_str());
    {
        app::PlaytestRecorder keeps(old);
        app::PlaytestRecorder leavesNothing(fresh);
        EXPECT_TRUE(keeps.ok() && leavesNothing.ok()) << keeps.error() << leavesNothing.error();
    }
    std::ifstream in(old);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "an older recording");
    EXPECT_FALSE(std::filesystem::exists(fresh));
    std::remove(old.c_str());
}

TEST_F(Playtest, KeyConditionsCompareAsTheStoredType) {
    Prefs::SetInt("Level", 3);
    Prefs::SetFloat("Cash", 12.5f);
    Prefs::SetString("Name", "bob smith");
    // The stored type decides how the two sides compare. Level holds 3, so "= 3.5" is false, and
    // strings go by order of characters, which puts "bob smith" before "carol". A missing key is
    // not taken as 0: "= 0" and "< 5" both fail for it, while "!= 0" and "= absent" hold. Quotes
    // around a value are optional, even when it contains a space.
    const struct {
        const char* condition;
        bool holds;
    } cases[] = {
        {"key Level = 3", true},         {"key Level >= 4", false},     {"key Level < 10", true},
        {"key Level = 3.5", false},      {"key Cash = 12.5", true},     {"key Cash > 12.4", true},
        {"key Cash <= 12", false},       {"key Name = bob smith", true}, {"key Name = \"bob smith\"", true},
        {"key Name < carol", true},      {"key Name != bob", true},     {"key Missing = 0", false},
        {"key Missing != 0", true},      {"key Missing < 5", false},    {"key Missing = absent", true},
        {"key Level = absent", false},   {"key Level != absent", true},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(std::string("expect ") + c.condition);
        EXPECT_EQ(outcome.code, c.holds ? 0 : 1) << c.condition << ": " << outcome.output;
    }
    const Outcome why = Run("expect key Cash > 20");
    // The reason names the stored value and its type, so a script's author can tell a wrong number
    // from a key saved as another type.
    EXPECT_EQ(why.output, "line 1: expected key Cash > 20, but key Cash is 12.5 (float)\n");
}

TEST_F(Playtest, UntilWaitsForAConditionAndFailsAtItsLimit) {
    GameObject* box = Find("Box");
    // The probe is added merely as a component to hang the timer on; it hides the box after one
    // second.
    box->AddComponent<TapProbe>()->InvokeAction([box] { box->SetActive(false); }, 1.0f);
    const double before = Time::time();
    EXPECT_PASSES("until active Box false within 3");
    // The wait ends as the condition comes true after 1 s, not at the limit of 3 s.
    EXPECT_NEAR(Time::time() - before, 1.0, 0.05);

    // The box is hidden by now and nothing brings it back, so this wait has to run into its limit.
    const Outcome late = Run("until active Box true within 0.5");
    EXPECT_EQ(late.output, "line 1: active Box true did not hold within 0.5 s: Box is not active\n");
}

TEST_F(Playtest, AFailingScriptNamesItsLineAndStopsThere) {
    const Outcome outcome = Run(R"(# setup

set Cash float 100
expect key Cash = 100
expect active HUD/Popup true
set Cash float 5
)");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.output, "line 5: expected active HUD/Popup true, but HUD/Popup is not active\n");
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash"), 100.0f) << "nothing after the failing line ran";
}

TEST_F(Playtest, MalformedLinesFailWithAReason) {
    const struct {
        const char* line;
        const char* output;
    } cases[] = {
        {"jump Box", "line 1: unknown command 'jump'\n"},
        {"wait soon", "line 1: 'soon' is not a number of seconds\n"},
        {"wait -1", "line 1: '-1' is not a number of seconds\n"},
        {"wait", "line 1: missing seconds\n"},
        {"set Cash double 3", "line 1: unknown type 'double' (use int, float or string)\n"},
        {"set Level int 2.5", "line 1: '2.5' is not an int\n"},
        {"seed many", "line 1: 'many' is not a seed (a whole number)\n"},
        {"load 99", "line 1: scene 99 did not load (is it registered?)\n"},
        {"key Jump 1", "line 1: unknown key 'Jump'\n"},
        {"expect active Box maybe", "line 1: 'maybe' is neither true nor false\n"},
        {"expect key Cash ~ 3", "line 1: unknown comparison '~' (use = != < <= > >=)\n"},
        {"expect key Cash < absent", "line 1: 'absent' compares only with = or !=\n"},
        {"expect colour Box red", "line 1: unknown condition 'colour' (use key, active, text, log, at or latin)\n"},
        {"expect latin", "line 1: missing 'none'\n"},
        {"expect latin some", "line 1: 'latin' is followed by 'none' (and 'but WORD ...' for the words that may show)\n"},
        {"expect latin none except Hide", "line 1: after 'latin none' comes 'but WORD ...' or nothing\n"},
        {"expect latin none but", "line 1: 'but' names at least one word\n"},
        {"expect text HUD/Label \"Hello", "line 1: the quoted text has no closing quote\n"},
        {"until active Box false", "line 1: until needs CONDITION within SECONDS\n"},
        {"press Nowhere/Button", "line 1: no object at Nowhere/Button\n"},
        {"aim Box now", "line 1: unexpected 'now' at the end of the line\n"},
        // Durations that would never end, or are not durations at all.
        {"wait 1e300", "line 1: '1e300' s is longer than a day (at most 86400 s)\n"},
        {"wait 86400.5", "line 1: '86400.5' s is longer than a day (at most 86400 s)\n"},
        {"wait inf", "line 1: 'inf' is not a number of seconds\n"},
        {"wait nan", "line 1: 'nan' is not a number of seconds\n"},
        {"hold HUD/Hide 1e9", "line 1: '1e9' s is longer than a day (at most 86400 s)\n"},
        {"hold HUD/Hide -2", "line 1: '-2' is not a number of seconds\n"},
        {"slide HUD/Level", "line 1: missing fraction of the track\n"},
        {"slide HUD/Level 0.5 1.5", "line 1: '1.5' is not a fraction from 0 to 1\n"},
        {"slide HUD/Level half", "line 1: 'half' is not a fraction from 0 to 1\n"},
        {"slide HUD/Hide 0.5", "line 1: HUD/Hide is not a slider\n"},
        {"key W 90000", "line 1: '90000' s is longer than a day (at most 86400 s)\n"},
        {"until active Box false within 1e300", "line 1: '1e300' s is longer than a day (at most 86400 s)\n"},
        {"until active Box false within -1", "line 1: '-1' is not a number of seconds\n"},
        {"turn far", "line 1: 'far' is not a turn in degrees (-360 to 360)\n"},
        // A reason stays one line when a quoted word carries line breaks or other control bytes.
        {"\"St\\n\x8b\x01\" x", "line 1: unknown command 'St\\n\x8b\\x01'\n"},
        {"turn 400", "line 1: '400' is not a turn in degrees (-360 to 360)\n"},
        {"turn nan", "line 1: 'nan' is not a turn in degrees (-360 to 360)\n"},
        {"walk @pointer", "line 1: walk @pointer: the tutorial shows no pointer now\n"},
        {"frames many", "line 1: 'many' is not a number of frames (0 to a day's worth)\n"},
        {"frames -1", "line 1: '-1' is not a number of frames (0 to a day's worth)\n"},
        {"frames 99999999999", "line 1: '99999999999' is not a number of frames (0 to a day's worth)\n"},
        {"screen 0 720", "line 1: '0 720' is not a screen size (1 to 16384 pixels a side)\n"},
        {"screen 1280", "line 1: missing height\n"},
        {"input", "line 1: input needs an event (key, button, move, motion, wheel, touch, text or release)\n"},
        {"input wiggle", "line 1: unknown input event 'wiggle' (key, button, move, motion, wheel, touch, text or release)\n"},
        {"input key Jump down", "line 1: unknown key 'Jump'\n"},
        {"input key W sideways", "line 1: a key goes down or up, not 'sideways'\n"},
        {"input key W", "line 1: input key NAME down|up takes 2 values\n"},
        {"input button 3 down", "line 1: '3' is not a mouse button (0, 1 or 2)\n"},
        {"input move 10 nan", "line 1: '10 nan' are not two numbers of pixels\n"},
        {"input wheel 0 down", "line 1: '0 down' are not two numbers of wheel notches\n"},
        {"input touch 0 hovered 1 2", "line 1: 'hovered' is no touch phase (began, moved, stationary, ended, canceled)\n"},
        {"input text", "line 1: input text \"TEXT\" takes 1 values\n"},
        {"input release now", "line 1: input release takes 0 values\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.line);
        EXPECT_EQ(outcome.code, 1) << c.line;
        EXPECT_EQ(outcome.output, c.output) << c.line;
    }
}

// A game played in Arabic must show no English: `latin none` names each shown text with a Latin
// word, leaves out hidden and faded ones and the words allowed; `text` takes Arabic as written.
TEST_F(Playtest, LatinFindsShownLatinWordsAndTextTakesArabicAsWritten) {
    const Outcome found = Run("expect latin none");
    EXPECT_EQ(found.code, 1);
    EXPECT_NE(found.output.find("HUD/Label shows \"Hello there\""), std::string::npos) << found.output;
    EXPECT_NE(found.output.find("HUD/Hide/Text shows \"Hide\""), std::string::npos) << found.output;
    // The popup is hidden; the stick's canvas fades out; a sign in the world counts while active.
    UiBuilder::MakeText("Hidden", Find("HUD/Popup")->transform(), RectSpec::Centered({100, 100}), "Hidden");
    GameObject* sign = GameObject::Create("Sign");
    sign->AddComponent<WorldText>()->text = "OPEN";
    const Outcome signed_ = Run("expect latin none but Hello there Hide");
    EXPECT_EQ(signed_.output, "line 1: expected latin none but Hello there Hide, but Sign shows \"OPEN\"\n");
    sign->SetActive(false);
    Find("Controls")->GetComponent<CanvasGroup>()->alpha = 0.0f;
    UiBuilder::MakeText("Faded", Find("Controls")->transform(), RectSpec::Centered({100, 100}), "Walk");
    EXPECT_PASSES("expect latin none but Hello there Hide");

    Text* label = Find("HUD/Label")->GetComponent<Text>();
    label->text = ArabicShaper::Shape("مرحبا 12");
    EXPECT_PASSES("expect text HUD/Label \"مرحبا 12\"\nexpect latin none but Hide");
}

TEST(ShownTexts, LatinWordsAreRunsOfTwoOrMoreLatinLetters) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Time : 10:05 AM", {"Time", "AM"}},
        {"Preço atual", {"Preço", "atual"}},
        {"Walk with W A S D", {"Walk", "with"}},
        {"X", {}},
        {"$2.50 x3", {}},
        {"", {}},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(app::LatinWords(text), words) << text;
    // Arabic, shaped or not, its digits and the times sign hold none.
    EXPECT_TRUE(app::LatinWords(ArabicShaper::Shape("الوقت : 10:05 ص   1 × دقيق")).empty());
    EXPECT_EQ(app::LatinWords(ArabicShaper::Shape("استخدم W A S D للمشي أو OK")), (std::vector<std::string>{"OK"}));
}

TEST_F(Playtest, PointerWalksTheStagesWayAndAimsAtWhatItMarks) {
    auto* tutorial = GameObject::Create("Tutorial")->AddComponent<game::TutorialManager>();
    // Makes a hidden pointer with a tip just below it, the way the stages below expect to hold it.
    // The object starts inactive, so it does not count as shown before its stage begins.
    auto pointer = [](const char* name, Vector3 at) {
        GameObject* p = GameObject::Create(name);
        p->transform()->SetPosition(at);
        GameObject::Create("Tip", p->transform())->transform()->SetLocalPosition({0, -0.3f, 0});
        p->SetActive(false);
        return p;
    };
    // A wall between the player and the box, a waypoint round its end, then a marker over the
    // box; another stage shares the waypoint.
    MakeBox("Wall", {1.5f, 1, 4}, {5, 2, 0.2f});
    // The wall spans x -1 to 4 at z 4, and the straight line to the box crosses it at x 1.5, its
    // middle. The waypoint at x -6 leads well past the open end.
    GameObject* way = pointer("Way", {-6, 1.5f, 4});
    GameObject* mark = pointer("Mark", {3, 2.5f, 8});
    tutorial->DeliveryTut = {Ref<GameObject>(way), Ref<GameObject>(mark)};
    // The last pointer of this stage stands at z -9, behind the player. Mistaking the shared
    // waypoint for this stage's would send the walk away from the box and fail the reach check.
    tutorial->ComputerTut = {Ref<GameObject>(way), Ref<GameObject>(pointer("Elsewhere", {0, 2, -9}))};
    tutorial->StartDeliveryTutorial();

    EXPECT_PASSES("walk @pointer"); // straight at the box it would stick at the wall
    EXPECT_LE(glm::length(Vector2(std::max(std::abs(feet().x - 3) - 0.5f, 0.0f), std::max(std::abs(feet().z - 8) - 0.5f, 0.0f))),
              app::PlaytestReachMetres);

    const auto aimedAt = [this](Vector3 centre) {
        const Transform* eye = player()->camera()->transform();
        return glm::dot(eye->forward(), glm::normalize(centre - eye->position()));
    };
    EXPECT_PASSES("aim @pointer");
    // The marker floats at height 2.5 over the box, whose top is at 1. Aiming at the marker itself
    // would miss this one-degree limit.
    EXPECT_GT(aimedAt({3, 0.5f, 8}), std::cos(glm::radians(1.0f))) << "the box below the marker";

    // Something glowing by the marker is what it marks; what the player carries never is.
    GameObject* carried = MakeBox("Carried", feet() + Vector3{0, 1, 0.5f}, {0.3f, 0.3f, 0.3f});
    // Being a child of the player is what makes it carried. It has an outline like the glowing box
    // and is much closer to the player, so a plain search for the nearest outline would take it.
    carried->transform()->SetParent(player()->transform(), true);
    carried->AddComponent<Outline>();
    // About 1.8 m to the side of the marker, and now preferred over the box right below it.
    MakeBox("Glow", {4.5f, 0.25f, 9}, {0.5f, 0.5f, 0.5f})->AddComponent<Outline>();
    EXPECT_PASSES("aim @pointer");
    EXPECT_GT(aimedAt({4.5f, 0.25f, 9}), std::cos(glm::radians(1.0f)));
}

TEST_F(Playtest, TurnStrokesTheViewAndQuotesTakeLineBreaks) {
    player()->transform()->SetLocalRotation(math::Euler(0, 0, 0));
    const float before = player()->yaw();
    EXPECT_PASSES("turn 30");
    EXPECT_NEAR(math::DeltaAngle(before, player()->yaw()), 30.0f, 1.0f);
    EXPECT_PASSES("turn -45");
    // Turns add up: 30 and then -45 leave the view 15 degrees to the other side of where it began.
    EXPECT_NEAR(math::DeltaAngle(before, player()->yaw()), -15.0f, 1.0f);

    // The label holds a real line break, while the script line below carries a backslash and an n,
    // which the quoted form turns into one.
    Find("HUD/Label")->GetComponent<Text>()->text = "Two\nlines";
    EXPECT_PASSES(R"(expect text HUD/Label "Two\nlines")");
    EXPECT_EQ(Run(R"(expect text HUD/Label "Two\\nlines")").code, 1) << "an escaped backslash stays a backslash";
}

TEST_F(Playtest, WhatBlocksAPlayerBlocksTheDriver) {
    // In each case something would stop a person at the controls, and the driver has to fail for
    // that reason instead of reaching past it. The first pass of the aim with look switched off
    // shows where its number comes from: the eye at 0, 1.6, 0 looks along +Z while the box's
    // centre lies 3 to the side, 1.1 down and 8 ahead, which is 21.8 degrees away. The 7.91 m is
    // the gap from the origin to the box's side.
    const struct {
        const char* name;
        // Runs after the scene has been loaded for the case, and looks its objects up then,
        // because those of the case before are gone.
        std::function<void()> block;
        const char* script;
        // A part of the expected message; some cases stop in front of a measured number and leave
        // it open.
        const char* output;
    } cases[] = {
        {"popup over everything", [this] { Find("HUD/Popup")->SetActive(true); }, "press HUD/Hide",
         "line 1: HUD/Hide cannot be reached: covered by Popup\n"},
        {"popup over the stick", [this] { Find("HUD/Popup")->SetActive(true); }, "walk Box",
         "line 1: walk Box: the joystick cannot be reached: covered by Popup\n"},
        {"controls hidden", [this] { Find("Controls")->GetComponent<CanvasGroup>()->alpha = 0.0f; }, "aim Box",
         "line 1: aim Box: the look area cannot be reached: covered by nothing that takes input\n"},
        {"not interactable", [] {}, "press HUD/Locked", "line 1: HUD/Locked is not interactable\n"},
        {"inactive", [] {}, "press HUD/Popup", "line 1: HUD/Popup is not active\n"},
        {"hidden group", [this] { Find("HUD")->AddComponent<CanvasGroup>()->alpha = 0.0f; }, "press HUD/Hide",
         "line 1: HUD/Hide is not visible (its canvas group alpha is 0)\n"},
        {"not a field", [] {}, "type HUD/Hide hello", "line 1: HUD/Hide is not an input field\n"},
        {"look off", [this] { player()->canRotate = false; }, "aim Box",
         "line 1: aim Box: the view does not turn any closer (21.8 degrees off; look switched off, input "
         "blocked or beyond the pitch limit)\n"},
        {"beyond the pitch limit", [] {}, "aim HighBox", "aim HighBox: the view does not turn any closer ("},
        {"movement off", [this] { player()->canMove = false; }, "walk Box",
         "walk Box: the player does not get closer (7.91 m away; movement switched off"},
        {"a wall in the way", [] { MakeBox("Wall", {0, 1, 4}, {30, 2, 0.2f}); }, "walk Box",
         "walk Box: the player does not get closer ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, since the blocks hide controls, cover the HUD or add walls,
        // and these would carry over into the next case.
        SceneManager::LoadScene(TestScene);
        engine.Frame();
        engine.Frame();
        c.block();
        const Outcome outcome = Run(c.script);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.output.rfind("line 1: ", 0), 0u) << outcome.output;
        EXPECT_NE(outcome.output.find(c.output), std::string::npos) << outcome.output;
    }
}

/// Destroys its object after a few frames, as a scene change or a used box does.
class GoesAway : public Component {
public:
    int frames = 3;
    void Update() override {
        if (--frames == 0) Destroy(gameObject());
    }
};

TEST_F(Playtest, WhatGoesAwayDuringAWalkOrAnAimEndsItWithAReason) {
    const struct {
        const char* script;
        const char* output;
    } cases[] = {
        {"walk Box", "line 1: walk Box: Box is gone (destroyed on the way)\n"},
        {"aim Box", "line 1: aim Box: Box is gone (destroyed while the view turned)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        SceneManager::LoadScene(TestScene);
        engine.Frame();
        engine.Frame();
        player()->transform()->SetLocalRotation(math::Euler(0, -60, 0));
        Find("Box")->AddComponent<GoesAway>();
        const Outcome outcome = Run(c.script);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.output, c.output);
    }
}

TEST_F(Playtest, RunsAScriptFileAndRefusesOneItCannotRead) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "playtest-test-script.play";
    {
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the driver reads it.
        std::ofstream(file) << "walk Box\naim Box\npress HUD/Hide\nexpect active Box false\n";
    }
    std::ostringstream out;
    EXPECT_EQ(app::RunPlaytest(engine, file, out), 0) << out.str();
    std::filesystem::remove(file);

    std::ostringstream missing;
    // The same path once the file is gone. Code 2 keeps a script that could not be run apart from
    // one that ran and failed.
    EXPECT_EQ(app::RunPlaytest(engine, file, missing), 2);
    EXPECT_NE(missing.str().find("cannot read"), std::string::npos);
}

TEST_F(Playtest, AScriptThatChecksNothingIsRefusedNotPassed) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "playtest-test-folder";
    fs::create_directories(folder);
    const fs::path empty = folder / "empty.play";
    const fs::path comments = folder / "comments.play";
    // Creates a file of zero bytes, as opposed to the next one, which has content but no command.
    std::ofstream(empty).flush();
    std::ofstream(comments) << "# only a note\n\n   \t\n# another\n";

    const struct {
        fs::path script;
        std::string output;
    } cases[] = {
        {folder, "playtest: " + folder.string() + " is a folder, not a script\n"},
        {empty, "playtest: " + empty.string() + " is empty\n"},
        {comments, "playtest: " + comments.string() + " has no commands, only blank lines and comments\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(app::RunPlaytest(engine, c.script, out), 2) << c.script;
        EXPECT_EQ(out.str(), c.output);
    }
    // Script text passed in directly is held to the same rule as a file: without a command it ends
    // with 2 and not as a pass.
    EXPECT_EQ(Run("\n# nothing\n").code, 2);
    EXPECT_EQ(Run("").output, "playtest: the script has no commands\n");
    fs::remove_all(folder);
}

// Only a recording (its first line is the recorder's header) needs the closing line; without
// it the recording was cut short, maybe inside a number, and is refused before a frame runs.
TEST_F(Playtest, ARecordingWithoutItsClosingLineIsRefused) {
    const std::string header = std::string(app::RecordingHeaderLine) + "\n";
    const std::string end = std::string(app::RecordingEndLine) + "\n";
    const struct {
        std::string script;
        int code;
    } cases[] = {
        {header + "set Probe int 1\nframes 12" + "\n" + end, 0},
        {header + "set Probe int 1\nframes 1", 2},                       // cut inside its last line
        {header + "set Probe int 1\nframes 12\n" + end.substr(0, 20), 2}, // cut inside the closing line
        {header + "set Probe int 1\n" + end + "expect key Probe = 1\n", 0}, // lines added after it
        {"set Probe int 1\nframes 1", 0},                               // hand-written: none needed
        {"# a note of my own\nset Probe int 1\n", 0},
    };
    for (const auto& c : cases) {
        Prefs::SetInt("Probe", 0);
        const long long frame = Time::frameCount();
        const Outcome outcome = Run(c.script);
        EXPECT_EQ(outcome.code, c.code) << c.script << "\n" << outcome.output;
        if (c.code == 2) {
            EXPECT_EQ(outcome.output.find("playtest: the script is a recording that was cut short"), 0u) << outcome.output;
            EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 1) << outcome.output;
            EXPECT_EQ(Prefs::GetInt("Probe"), 0) << "nothing of it was played";
            EXPECT_EQ(Time::frameCount(), frame);
        }
    }
}

} // namespace

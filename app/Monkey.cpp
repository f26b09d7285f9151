#include "app/Monkey.hpp"

#include "app/Invariants.hpp"
#include "app/Playtest.hpp"
#include "app/PlaytestRecorder.hpp"
#include "app/PressableWidgets.hpp"
#include "app/RecordedInput.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollView.hpp"
#include "engine/ui/Slider.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/Product.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/interaction/IInteractable.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace app {

namespace {

using namespace engine;

/// Frames between two moves, at most: a move, then one to this many frames of looking on.
constexpr int MaxGapFrames = 12;
/// Actions kept for the report.
constexpr std::size_t RecentActions = 16;
/// Objects farther than this are not tapped or walked to, metres.
constexpr float CuriousReachMetres = 14.0f;
/// The way between the street and the store.
constexpr const char* DoorPath = "Building/Glass Front/Door/Mat";

// --- A note written when the game dies under the random player ---------------------------

std::atomic<long long> crashFrame{0};
char crashNote[1024];

void WriteCrashNote() {
    char frame[32];
    long long n = crashFrame.load();
    int i = sizeof frame;
    frame[--i] = '\0';
    do {
        frame[--i] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && i > 0);
    const char* before = "monkey: the game died after frame ";
    [[maybe_unused]] ssize_t w = write(STDERR_FILENO, before, std::strlen(before));
    w = write(STDERR_FILENO, frame + i, std::strlen(frame + i));
    w = write(STDERR_FILENO, crashNote, std::strlen(crashNote));
}

#if !defined(__SANITIZE_ADDRESS__)
void OnCrash(int signal) {
    WriteCrashNote();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

/// Says, should the game die, which seed and script lead there (a sanitizer's report comes first).
void InstallCrashNote(const MonkeyOptions& options) {
    std::snprintf(crashNote, sizeof crashNote, "; seed %llu, the moves up to it are in %s\n",
                  static_cast<unsigned long long>(options.seed), options.script.string().c_str());
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(&WriteCrashNote);
#else
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, &OnCrash);
#endif
}

void RemoveCrashNote() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(nullptr);
#else
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, SIG_DFL);
#endif
}

// --- Writing lines ------------------------------------------------------------------------

/// A playtest word in quotes, whatever it holds.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

std::string Input(const InputEvent& event) { return "input " + FormatInput(event); }

std::string Touch(int finger, TouchPhase phase, Vector2 at) { return Input(InputSystem::TouchEvent{finger, phase, at}); }

std::string Frames(int n) { return "frames " + std::to_string(std::max(n, 1)); }

/// One move: what the report calls it and the lines that make it.
struct Action {
    std::string name;
    std::vector<std::string> lines;
    std::string widget; ///< the path of the widget it presses, if it presses one
};

// --- The player ---------------------------------------------------------------------------

class Monkey {
public:
    Monkey(Engine& engine, const MonkeyOptions& options, PlaytestRecorder& recorder, std::ostream& out)
        : engine_(engine), events_(engine.GetService<EventSystem>()), options_(options), recorder_(recorder),
          out_(out), session_(engine, &recorder), random_(options.seed ^ 0x6d6f6e6b6579ull) {}

    int Run();

private:
    Action Choose();
    Action PressWidget(const std::vector<PressableWidget>& widgets);
    Action TapPoint();
    Action TapUnderLoading();
    Action Walk(FirstPersonController& player);
    Action Look(FirstPersonController& player);
    Action Curious();
    Action FollowTutorial();
    Action TapWorld();
    Action Key();
    Action TypeText();
    Action Wait();

    /// Plays one line; false when the play must stop (an invariant broke or the game quit).
    bool Play(const std::string& line);
    int Report();
    double Now() { return engine_.clock().NowSeconds(); }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    float Between(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    template <class T>
    const T& Pick(const std::vector<T>& from) {
        return from[static_cast<std::size_t>(Between(0, static_cast<int>(from.size()) - 1))];
    }
    Vector2 RandomPixel() {
        return {Between(1.0f, static_cast<float>(Screen::width()) - 1.0f),
                Between(1.0f, static_cast<float>(Screen::height()) - 1.0f)};
    }
    bool LoadingScreenUp();
    /// `press PATH` when the path names exactly this object, else a touch at its point.
    std::vector<std::string> PressLines(const PressableWidget& widget);

    Engine& engine_;
    EventSystem& events_;
    MonkeyOptions options_;
    PlaytestRecorder& recorder_;
    std::ostream& out_;
    PlaytestSession session_;
    std::mt19937_64 random_;
    std::deque<std::string> recent_;
    std::map<std::string, int> pressed_; ///< presses so far, by widget path
    std::set<std::string> leaving_;      ///< widgets whose press changed the scene
    int sceneChanges_ = 0;
    int sceneListener_ = 0;
    engine::Ref<game::LoadingScript> loading_;
    std::vector<Vector2> lastWidgetPixels_; ///< where widgets were before a loading screen came up
    long long actions_ = 0;
    int restarts_ = 0;
    std::string stopped_;
};

bool Monkey::LoadingScreenUp() {
    if (!loading_) loading_ = engine_.FindObjectOfType<game::LoadingScript>(true);
    game::LoadingScript* screen = loading_.get();
    auto* group = screen ? screen->GetComponent<CanvasGroup>() : nullptr;
    return group && screen->gameObject()->activeInHierarchy() && group->alpha > 0.0f;
}

std::vector<std::string> Monkey::PressLines(const PressableWidget& widget) {
    const std::string path = ObjectPath(widget.object);
    if (FindObjectAtPath(path) == widget.object) return {"press " + Quoted(path)};
    return {Touch(0, TouchPhase::Began, widget.pixel), Touch(0, TouchPhase::Ended, widget.pixel)};
}

Action Monkey::PressWidget(const std::vector<PressableWidget>& widgets) {
    // Curious: what it has pressed least is what it presses most; what took it to another scene
    // it has learnt to press seldom, so that it stays long enough for a day to end.
    std::vector<double> weights;
    for (const PressableWidget& w : widgets) {
        const std::string path = ObjectPath(w.object);
        weights.push_back((leaving_.count(path) ? 0.01 : 1.0) * std::max(0.2, 1.0 / (1.0 + pressed_[path])));
    }
    const PressableWidget& widget = widgets[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(random_)];
    const std::string path = ObjectPath(widget.object);
    ++pressed_[path];
    const bool named = FindObjectAtPath(path) == widget.object;
    if (auto* slider = dynamic_cast<Slider*>(widget.handler); slider && named) {
        std::string line = "slide " + Quoted(path);
        for (int i = Between(1, 4); i > 0; --i) line += " " + Number(Between(0.0f, 1.0f));
        return {"drag the slider " + Quoted(path), {line}};
    }
    if (dynamic_cast<ScrollView*>(widget.handler)) {
        if (Chance(0.5))
            return {"scroll " + Quoted(path) + " with the wheel",
                    {Input(InputSystem::MoveEvent{widget.pixel}),
                     Input(InputSystem::WheelEvent{{0.0f, static_cast<float>(Between(-3, 3))}})}};
        const Vector2 to = widget.pixel + Vector2{0.0f, Between(-300.0f, 300.0f)};
        return {"drag " + Quoted(path),
                {Touch(0, TouchPhase::Began, widget.pixel), Frames(1), Touch(0, TouchPhase::Moved, widget.pixel + (to - widget.pixel) * 0.5f),
                 Frames(1), Touch(0, TouchPhase::Moved, to), Frames(1), Touch(0, TouchPhase::Ended, to)}};
    }
    if (Chance(0.1)) {
        std::vector<std::string> lines = {Touch(0, TouchPhase::Began, widget.pixel), Touch(0, TouchPhase::Ended, widget.pixel),
                                          Frames(Between(2, 6)), Touch(0, TouchPhase::Began, widget.pixel),
                                          Touch(0, TouchPhase::Ended, widget.pixel)};
        return {"double-tap " + Quoted(path), lines, path};
    }
    if (named && Chance(0.05)) {
        const std::string seconds = Number(Between(0.2f, 1.5f));
        return {"hold " + Quoted(path), {"hold " + Quoted(path) + " " + seconds}, path};
    }
    return {"press " + Quoted(path), PressLines(widget), path};
}

Action Monkey::TapPoint() {
    const Vector2 at = RandomPixel();
    return {"tap the screen at (" + std::to_string(std::lround(at.x)) + ", " + std::to_string(std::lround(at.y)) + ")",
            {Touch(0, TouchPhase::Began, at), Touch(0, TouchPhase::Ended, at)}};
}

Action Monkey::TapUnderLoading() {
    if (lastWidgetPixels_.empty() || Chance(0.3)) {
        Action tap = TapPoint();
        tap.name += " during the loading screen";
        return tap;
    }
    const Vector2 at = Pick(lastWidgetPixels_);
    return {"tap where a button was, during the loading screen",
            {Touch(0, TouchPhase::Began, at), Touch(0, TouchPhase::Ended, at)}};
}

Action Monkey::Walk(FirstPersonController& player) {
    Joystick* stick = player.joystick.get();
    if (stick && stick->isActiveAndEnabled() && Chance(0.5)) {
        const float angle = Between(0.0f, 6.2831853f);
        const Vector2 from = stick->CenterPixel();
        const Vector2 to = from + Vector2{std::cos(angle), std::sin(angle)} * stick->RangePixels();
        return {"walk with the stick",
                {Touch(1, TouchPhase::Began, from), Frames(1), Touch(1, TouchPhase::Moved, to), Frames(Between(10, 120)),
                 Touch(1, TouchPhase::Ended, to)}};
    }
    static const std::vector<std::string> keys{"W", "A", "S", "D", "UpArrow", "DownArrow"};
    const std::string key = Pick(keys);
    const std::string seconds = Number(Between(0.2f, 2.0f));
    return {"walk with " + key, {"key " + key + " " + seconds}};
}

Action Monkey::Look(FirstPersonController& player) {
    if (Chance(0.5)) {
        const std::string degrees = Number(Between(-180.0f, 180.0f));
        return {"turn " + degrees, {"turn " + degrees}};
    }
    // Up, down and sideways: a drag over the look area, or the mouse with the right button held.
    const Vector2 from = RandomPixel();
    const Vector2 to = from + Vector2{Between(-400.0f, 400.0f), Between(-300.0f, 300.0f)};
    TouchLookArea* area = player.lookArea.get();
    if (area && area->isActiveAndEnabled())
        return {"look round with a finger",
                {Touch(2, TouchPhase::Began, from), Frames(1), Touch(2, TouchPhase::Moved, (from + to) * 0.5f), Frames(1),
                 Touch(2, TouchPhase::Moved, to), Frames(1), Touch(2, TouchPhase::Ended, to)}};
    return {"look round with the mouse",
            {Input(InputSystem::MoveEvent{from}), Frames(1), Input(InputSystem::ButtonEvent{1, true}),
             Input(InputSystem::MoveEvent{to}), Frames(2), Input(InputSystem::ButtonEvent{1, false})}};
}

Action Monkey::Curious() {
    // What is in hand makes some things more interesting: with a box, an empty shelf; with
    // nothing, a box lying about.
    std::vector<GameObject*> things;
    std::vector<GameObject*> fitting;
    const FirstPersonController* player = engine_.FindObjectOfType<FirstPersonController>();
    const game::PlayerHandler* hands = engine_.FindObjectOfType<game::PlayerHandler>();
    const game::DeliveryBox* carried = hands ? hands->currentDeliveryBox.get() : nullptr;
    engine_.ForEachRoot([&](GameObject* root) {
        for (game::IInteractable* thing : root->GetComponentsInChildren<game::IInteractable>()) {
            if (!thing->isActiveAndEnabled() || !player ||
                glm::length(thing->transform()->position() - player->transform()->position()) >= CuriousReachMetres)
                continue;
            if (FindObjectAtPath(ObjectPath(thing->gameObject())) != thing->gameObject()) continue;
            things.push_back(thing->gameObject());
            if (auto* shelf = dynamic_cast<game::ShelfHandler*>(thing); shelf && carried && shelf->Accepts(carried))
                fitting.push_back(thing->gameObject());
            if (auto* box = dynamic_cast<game::DeliveryBox*>(thing); box && !carried && !box->productAmount.isPlaced)
                fitting.push_back(thing->gameObject());
        }
    });
    if (things.empty()) return Wait();
    GameObject* target = Pick(!fitting.empty() && Chance(0.7) ? fitting : things);
    const std::string path = Quoted(ObjectPath(target));
    Action action{"walk up to " + path + " and look at it", {}};
    // The street and the store meet only at the door: go through it to what lies on the other side.
    if (GameObject* door = FindObjectAtPath(DoorPath); door && player) {
        const float here = player->transform()->position().z - door->transform()->position().z;
        const float there = target->transform()->position().z - door->transform()->position().z;
        if (here * there < 0.0f) {
            const std::string mat = Quoted(DoorPath);
            action.lines = {"walk " + mat, "aim " + mat, "key W 1.2"};
        }
    }
    action.lines.push_back("walk " + path);
    action.lines.push_back("aim " + path);
    if (Chance(0.6)) {
        action.name += ", then press E";
        action.lines.push_back("key E 0.05");
    }
    return action;
}

Action Monkey::FollowTutorial() {
    return {"follow the tutorial's pointer, then press E", {"walk @pointer", "aim @pointer", "key E 0.05"}};
}

Action Monkey::TapWorld() {
    Camera* camera = Camera::main();
    if (!camera || !camera->transform()) return TapPoint();
    std::vector<std::pair<GameObject*, Vector2>> seen;
    std::vector<std::pair<GameObject*, Vector2>> scannable; ///< items at the counter that take a tap
    const Vector3 eye = camera->transform()->position();
    engine_.ForEachRoot([&](GameObject* root) {
        for (Collider* collider : root->GetComponentsInChildren<Collider>()) {
            if (!collider->isActiveAndEnabled()) continue;
            const Vector3 centre = collider->bounds().center;
            if (glm::length(centre - eye) > CuriousReachMetres) continue;
            const Vector3 screen = camera->WorldToScreenPoint(centre);
            if (screen.z <= camera->nearClipPlane || screen.x < 1.0f || screen.y < 1.0f ||
                screen.x > static_cast<float>(Screen::width()) - 1.0f || screen.y > static_cast<float>(Screen::height()) - 1.0f)
                continue;
            seen.push_back({collider->gameObject(), Vector2{screen.x, screen.y}});
            if (auto* item = collider->GetComponent<game::Product>(); item && item->canCheckout)
                scannable.push_back(seen.back());
        }
    });
    if (seen.empty()) return TapPoint();
    const auto& [object, at] = Pick(!scannable.empty() && Chance(0.8) ? scannable : seen);
    return {"tap " + Quoted(ObjectPath(object)), {Touch(0, TouchPhase::Began, at), Touch(0, TouchPhase::Ended, at)}};
}

Action Monkey::Key() {
    static const std::vector<std::string> keys{"E", "E", "E", "Q", "X", "Escape"};
    const std::string key = Pick(keys);
    return {"press the key " + key, {"key " + key + " " + Number(Between(0.02f, 0.3f))}};
}

Action Monkey::TypeText() {
    static const std::vector<std::string> words{"Ana", "MY SHOP", "x", "  ", "12345", "مرحبا", "Zé's", "\"quoted\"",
                                                "a\\b", "🙂", "LONGNAME LONGNAME LONGNAME LONGNAME", "#7"};
    std::vector<std::string> lines{Input(InputSystem::TextEvent{Pick(words)})};
    if (Chance(0.2)) lines.push_back(Input(InputSystem::KeyEvent{engine::Key::Backspace, true}));
    if (Chance(0.2)) lines.push_back(Input(InputSystem::KeyEvent{engine::Key::Backspace, false}));
    if (Chance(0.5)) {
        lines.push_back(Input(InputSystem::KeyEvent{engine::Key::Return, true}));
        lines.push_back(Input(InputSystem::KeyEvent{engine::Key::Return, false}));
    }
    return {"type into the focused field", lines};
}

Action Monkey::Wait() {
    // Impatient: mostly a moment, now and then long enough for a delivery or a customer.
    const int frames = Chance(0.8) ? Between(30, 240) : Between(600, 2400);
    return {"wait " + std::to_string(frames) + " frames", {Frames(frames)}};
}

Action Monkey::Choose() {
    if (LoadingScreenUp()) {
        if (Chance(0.4)) return TapUnderLoading();
        return Wait();
    }
    const std::vector<PressableWidget> widgets = PressableWidgets(events_);
    lastWidgetPixels_.clear();
    for (const PressableWidget& widget : widgets) lastWidgetPixels_.push_back(widget.pixel);
    if (events_.focusedInputField() && Chance(0.6)) return TypeText();

    FirstPersonController* player = engine_.FindObjectOfType<FirstPersonController>();
    const bool walking = player && player->canMove;
    auto* counter = engine_.FindObjectOfType<game::CheckoutHandler>();
    const bool atCounter = counter && counter->canStart; // in checkout mode the items come to be tapped
    // And it stays while someone queues, to see the sale through.
    const bool serving = atCounter && (counter->isStarted || std::any_of(counter->customerPositions.begin(),
                                                                          counter->customerPositions.end(),
                                                                          [](const auto& slot) { return slot.isOccupied; }));
    struct Weighted {
        int weight;
        int kind;
    };
    // Free to walk, it goes about the store more than it presses the buttons always on screen.
    const int pressing = widgets.empty() ? 0 : serving ? 12 : walking ? 26 : 44;
    const std::vector<Weighted> kinds{{pressing, 0},
                                      {5, 1},
                                      {walking ? 10 : 0, 2},
                                      {player ? 8 : 0, 3},
                                      {walking ? 22 : 0, 4},
                                      {player ? (atCounter ? 30 : 6) : 0, 5},
                                      {player ? 8 : 2, 6},
                                      {serving ? 12 : 4, 7},
                                      {walking ? 8 : 0, 8}};
    int total = 0;
    for (const Weighted& k : kinds) total += k.weight;
    int roll = Between(0, total - 1);
    int kind = 7;
    for (const Weighted& k : kinds) {
        if (roll < k.weight) {
            kind = k.kind;
            break;
        }
        roll -= k.weight;
    }
    switch (kind) {
    case 0: return PressWidget(widgets);
    case 1: return TapPoint();
    case 2: return Walk(*player);
    case 3: return Look(*player);
    case 4: return Curious();
    case 5: return TapWorld();
    case 6: return Key();
    case 8: return FollowTutorial();
    default: return Wait();
    }
}

bool Monkey::Play(const std::string& line) {
    crashFrame = Time::frameCount();
    const std::string failed = session_.Play(line);
    if (session_.invariants() && !session_.invariants()->broken().empty()) return false;
    if (engine_.quitRequested()) {
        stopped_ = "the game was asked to stop";
        return false;
    }
    // A move that cannot be made now (a walk blocked by a wall) is part of the play, not a fault.
    (void)failed;
    return true;
}

int Monkey::Report() {
    const Invariants* invariants = session_.invariants();
    out_ << "monkey: seed " << options_.seed << ", frame " << invariants->brokenFrame() << " ("
         << Number(Now()) << " s of play, " << actions_ << " moves): " << invariants->broken() << "\n";
    out_ << "monkey: the moves that led there are in " << options_.script.string() << "; play them again with\n"
         << "    supermarket --headless" << (options_.fresh ? " --fresh" : "")
         << " --data-dir " << (options_.dataDir.empty() ? std::string("DIR") : options_.dataDir.string())
         << " --playtest " << options_.script.string() << "\n";
    if (!options_.fresh) out_ << "monkey: on a copy of the save the play started from\n";
    out_ << "monkey: the last moves:\n";
    for (const std::string& name : recent_) out_ << "    " << name << "\n";
    return 1;
}

int Monkey::Run() {
    Browser::SetOpener({}); // its taps on a link never open the browser
    sceneListener_ = SceneManager::activeSceneChanged().AddListener([this](SceneInfo, SceneInfo) { ++sceneChanges_; });
    InstallCrashNote(options_);
    const double start = Now();
    const double end = start + options_.seconds;
    double nextRestart = start + Between(static_cast<float>(MonkeyRestartMinSec), static_cast<float>(MonkeyRestartMaxSec));
    bool going = Play("invariants");
    // A screen of its own: a desktop window or a phone held either way.
    static const std::vector<std::string> screens{"1920 1080", "1280 720", "800 450", "2400 1080", "1080 2400"};
    if (going && !options_.keepScreen) going = Play("screen " + Pick(screens));
    while (going && Now() < end) {
        Action action;
        if (Now() >= nextRestart && SceneManager::GetActiveScene()) {
            action = {"flush and restart the game", {"restart"}};
            nextRestart = Now() + Between(static_cast<float>(MonkeyRestartMinSec), static_cast<float>(MonkeyRestartMaxSec));
            ++restarts_;
        } else {
            action = Choose();
        }
        ++actions_;
        recent_.push_back(action.name);
        if (recent_.size() > RecentActions) recent_.pop_front();
        recorder_.BeginCommand("# " + action.name);
        recorder_.EndCommand();
        const int changesBefore = sceneChanges_;
        const bool loadingBefore = LoadingScreenUp();
        for (const std::string& line : action.lines)
            if (!(going = Play(line))) break;
        if (going) going = Play(Frames(Between(1, MaxGapFrames)));
        if (!action.widget.empty() && (sceneChanges_ != changesBefore || (!loadingBefore && LoadingScreenUp())))
            leaving_.insert(action.widget);
    }
    SceneManager::activeSceneChanged().RemoveListener(sceneListener_);
    RemoveCrashNote();
    if (session_.invariants() && !session_.invariants()->broken().empty()) return Report();
    out_ << "monkey: seed " << options_.seed << ": " << Number(Now() - start) << " s of play, " << Time::frameCount()
         << " frames, " << actions_ << " moves, " << restarts_ << " restarts"
         << (stopped_.empty() ? ": every invariant held" : "; stopped: " + stopped_) << "\n";
    return 0;
}

} // namespace

int RunMonkey(Engine& engine, const MonkeyOptions& options, PlaytestRecorder& recorder, std::ostream& out) {
    Monkey monkey(engine, options, recorder, out);
    return monkey.Run();
}

std::filesystem::path DefaultMonkeyScript(std::uint64_t seed) { return "monkey-" + std::to_string(seed) + ".play"; }

} // namespace app

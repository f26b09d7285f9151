#include "app/Playtest.hpp"

#include "app/CommandLine.hpp"
#include "app/Invariants.hpp"
#include "app/PlaytestRecorder.hpp"
#include "app/RecordedInput.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/CharConv.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/render/Outline.hpp"
#include "engine/platform/DeviceClock.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/guidance/TutorialManager.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>
#include <string>
#include <vector>

namespace app {

namespace {

using namespace engine;

constexpr int TapFinger = 0;
constexpr int StickFinger = 1;
constexpr int LookFinger = 2;
constexpr double AimTimeoutSec = 5.0;
constexpr int AimStrokesWithoutProgress = 8;
constexpr double WalkStuckSec = 2.0;     ///< no progress for this long fails a walk
constexpr float WalkProgressMetres = 0.05f;
constexpr int SettleFrameLimit = 30;

/// A line that did not hold; the reason is what the script's reader is told.
struct LineFailure {
    std::string reason;
};

/// A reason is told as one line: control characters a quoted word may carry (`\n` in quotes)
/// are written as escapes.
[[noreturn]] void Fail(std::string_view reason) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string line;
    line.reserve(reason.size());
    for (const char ch : reason) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            line += "\\n";
        } else if (ch == '\r') {
            line += "\\r";
        } else if (ch == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            line += "\\x";
            line += Hex[byte >> 4];
            line += Hex[byte & 0xf];
        } else {
            line += ch;
        }
    }
    throw LineFailure{std::move(line)};
}

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string FormatNumber(double value) {
    std::ostringstream s;
    s << value;
    return s.str();
}

// --- Reading a line ------------------------------------------------------------------------

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// The line up to a comment: a '#' at the start of a word, outside quotes.
std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size())
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' && (i == 0 || IsSpace(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

/// Reads words and quoted strings off a line, left to right.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() {
        SkipSpace();
        return pos_ >= text_.size();
    }

    /// The next word or quoted string; fails with `what` when the line ends first.
    std::string Next(std::string_view what) {
        if (AtEnd()) Fail("missing " + std::string(what));
        if (text_[pos_] != '"') {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
            return std::string(text_.substr(start, pos_ - start));
        }
        std::string out;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (c == '\\' && pos_ + 1 < text_.size()) {
                const char escaped = text_[++pos_];
                out += escaped == 'n' ? '\n' : escaped;
            } else if (c == '"') {
                ++pos_;
                if (pos_ < text_.size() && !IsSpace(text_[pos_])) Fail("a quoted " + std::string(what) + " must end its word");
                return out;
            } else {
                out += c;
            }
        }
        Fail("the quoted " + std::string(what) + " has no closing quote");
    }

    /// The rest of the line as written, without the spaces around it.
    std::string Rest() {
        SkipSpace();
        const std::string_view rest = Trim(text_.substr(pos_));
        pos_ = text_.size();
        return std::string(rest);
    }

    void ExpectEnd() {
        if (!AtEnd()) Fail("unexpected '" + std::string(Trim(text_.substr(pos_))) + "' at the end of the line");
    }

private:
    void SkipSpace() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [ptr, ec] = engine::FromChars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

double ParseSeconds(std::string_view text) {
    const auto seconds = ParseNumber<double>(text);
    if (!seconds || *seconds < 0.0) Fail("'" + std::string(text) + "' is not a number of seconds");
    // A script that waits longer than this never ends in practice.
    if (*seconds > MaxRunSeconds)
        Fail("'" + std::string(text) + "' s is longer than a day (at most " +
             std::to_string(static_cast<long>(MaxRunSeconds)) + " s)");
    return *seconds;
}

// --- Conditions ----------------------------------------------------------------------------

struct Condition {
    enum class Kind { Key, Active, Text, Log, At } kind = Kind::Key;
    std::string subject; ///< key name or path
    std::string op;
    std::string value;   ///< comparison value, expected text or log line
    bool absentValue = false;
    bool expectActive = false;
    std::string source;  ///< as written, for messages
};

/// How near the stored place an object must stand for `at` to hold.
constexpr float AtToleranceMetres = 0.01f;

struct Verdict {
    bool holds = false;
    std::string why; ///< what was found when it does not hold
};

Condition ParseCondition(std::string_view text) {
    Cursor in(text);
    Condition c;
    c.source = std::string(Trim(text));
    const std::string kind = in.Next("condition (key, active, text or log)");
    if (kind == "key") {
        c.kind = Condition::Kind::Key;
        c.subject = in.Next("key name");
        c.op = in.Next("comparison (= != < <= > >=)");
        static const char* const ops[] = {"=", "!=", "<", "<=", ">", ">="};
        if (std::find(std::begin(ops), std::end(ops), c.op) == std::end(ops))
            Fail("unknown comparison '" + c.op + "' (use = != < <= > >=)");
        if (in.AtEnd()) Fail("missing value to compare with");
        const std::string rest = in.Rest();
        if (!rest.empty() && rest.front() == '"') {
            Cursor quoted(rest);
            c.value = quoted.Next("value");
            quoted.ExpectEnd();
        } else {
            c.value = rest;
            c.absentValue = rest == "absent";
        }
        if (c.absentValue && c.op != "=" && c.op != "!=") Fail("'absent' compares only with = or !=");
    } else if (kind == "active") {
        c.kind = Condition::Kind::Active;
        c.subject = in.Next("path");
        const std::string flag = in.Next("true or false");
        if (flag != "true" && flag != "false") Fail("'" + flag + "' is neither true nor false");
        c.expectActive = flag == "true";
        in.ExpectEnd();
    } else if (kind == "text") {
        c.kind = Condition::Kind::Text;
        c.subject = in.Next("path");
        c.value = in.Next("text");
        in.ExpectEnd();
    } else if (kind == "log") {
        c.kind = Condition::Kind::Log;
        c.value = in.Next("log text");
        in.ExpectEnd();
    } else if (kind == "at") {
        c.kind = Condition::Kind::At;
        c.subject = in.Next("path");
        c.value = in.Next("key prefix");
        in.ExpectEnd();
    } else {
        Fail("unknown condition '" + kind + "' (use key, active, text, log or at)");
    }
    return c;
}

template <class T>
bool Compare(const T& a, const std::string& op, const T& b) {
    if (op == "=") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

// --- Reading a command ---------------------------------------------------------------------

/// One line as read, before anything is played; which members are set depends on the command.
struct Command {
    std::string name;        ///< empty for a blank or comment-only line
    std::string path;        ///< the object's path; the key's name for `key`, the stored key for `set`
    std::string word;        ///< a number as written: `load`'s index, `until`'s limit (for messages)
    std::string valueType;   ///< `set`: int, float or string
    std::string text;        ///< `type`'s text, `set`'s string value
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::uint64_t seed = 0;
    engine::LocalDateTime date; ///< `date`
    int buildIndex = 0;
    double seconds = 0.0;
    std::vector<float> fractions; ///< `slide`: where the finger goes along the track, in order
    long long frames = 0;    ///< `frames`
    int width = 0;           ///< `screen`
    int height = 0;
    InputEvent event;        ///< `input`
    Condition condition;
    std::string line;        ///< the line as a recording writes it again
};

void ReadSet(Cursor& in, Command& c) {
    c.path = in.Next("key");
    c.valueType = in.Next("type (int, float or string)");
    if (c.valueType == "string") {
        c.text = in.Rest();
        return;
    }
    const std::string word = in.Next("value");
    if (!in.AtEnd() && StripComment(in.Rest()).size() > 0) Fail("unexpected text after the value '" + word + "'");
    if (c.valueType == "int") {
        const auto value = ParseNumber<std::int32_t>(word);
        if (!value) Fail("'" + word + "' is not an int");
        c.intValue = *value;
    } else if (c.valueType == "float") {
        const auto value = ParseNumber<float>(word);
        if (!value) Fail("'" + word + "' is not a float");
        c.floatValue = *value;
    } else {
        Fail("unknown type '" + c.valueType + "' (use int, float or string)");
    }
}

void ReadUntil(std::string_view rest, Command& c) {
    // CONDITION within SECONDS: the last two words are the limit.
    const std::string_view text = Trim(rest);
    const std::size_t lastSpace = text.find_last_of(" \t");
    if (lastSpace == std::string_view::npos) Fail("until needs CONDITION within SECONDS");
    const std::string_view secondsWord = text.substr(lastSpace + 1);
    const std::string_view head = Trim(text.substr(0, lastSpace));
    if (head.size() < 6 || head.substr(head.size() - 6) != "within" ||
        (head.size() > 6 && !IsSpace(head[head.size() - 7])))
        Fail("until needs CONDITION within SECONDS");
    c.seconds = ParseSeconds(secondsWord);
    c.word = std::string(secondsWord);
    c.condition = ParseCondition(head.substr(0, head.size() - 6));
}

/// Reads one script line without playing it; a malformed line fails with its reason.
Command ReadCommand(std::string_view rawLine) {
    const std::string_view line = StripComment(rawLine);
    Cursor in(line);
    Command c;
    if (in.AtEnd()) return c;
    c.name = in.Next("command");
    if (c.name == "seed") {
        const std::string word = in.Next("seed");
        in.ExpectEnd();
        const auto seed = ParseNumber<std::uint64_t>(word);
        if (!seed) Fail("'" + word + "' is not a seed (a whole number)");
        c.seed = *seed;
    } else if (c.name == "date") {
        c.word = in.Next("date");
        in.ExpectEnd();
        const auto date = engine::DeviceClock::Parse(c.word);
        if (!date) Fail("'" + c.word + "' is not a date (YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS])");
        c.date = *date;
    } else if (c.name == "load") {
        c.word = in.Next("build index");
        in.ExpectEnd();
        const auto index = ParseNumber<int>(c.word);
        if (!index || *index < 0) Fail("'" + c.word + "' is not a build index");
        c.buildIndex = *index;
    } else if (c.name == "restart" || c.name == "invariants") {
        in.ExpectEnd();
    } else if (c.name == "set") {
        Cursor raw(Trim(rawLine)); // a string value is taken as written, '#' included
        raw.Next("command");
        ReadSet(raw, c);
    } else if (c.name == "wait") {
        c.seconds = ParseSeconds(in.Next("seconds"));
        in.ExpectEnd();
    } else if (c.name == "frames") {
        const std::string word = in.Next("number of frames");
        in.ExpectEnd();
        const auto frames = ParseNumber<long long>(word);
        // A day at 240 frames a second.
        if (!frames || *frames < 0 || *frames > static_cast<long long>(MaxRunSeconds) * 240)
            Fail("'" + word + "' is not a number of frames (0 to a day's worth)");
        c.frames = *frames;
    } else if (c.name == "screen") {
        const std::string w = in.Next("width"), h = in.Next("height");
        in.ExpectEnd();
        const auto width = ParseNumber<int>(w), height = ParseNumber<int>(h);
        if (!width || !height || *width < 1 || *height < 1 || *width > 16384 || *height > 16384)
            Fail("'" + w + " " + h + "' is not a screen size (1 to 16384 pixels a side)");
        c.width = *width;
        c.height = *height;
    } else if (c.name == "input") {
        std::vector<std::string> words;
        while (!in.AtEnd()) words.push_back(in.Next("value"));
        std::string error;
        if (!ParseInput(words, c.event, error)) Fail(error);
    } else if (c.name == "aim" || c.name == "walk" || c.name == "press" || c.name == "tap") {
        c.path = in.Next("path");
        in.ExpectEnd();
    } else if (c.name == "turn") {
        c.word = in.Next("degrees");
        const auto degrees = ParseNumber<float>(c.word);
        if (!degrees || !std::isfinite(*degrees) || std::fabs(*degrees) > 360.0f)
            Fail("'" + c.word + "' is not a turn in degrees (-360 to 360)");
        c.floatValue = *degrees;
        in.ExpectEnd();
    } else if (c.name == "slide") {
        c.path = in.Next("path");
        do {
            const std::string word = in.Next("fraction of the track");
            const auto fraction = ParseNumber<float>(word);
            if (!fraction || !(*fraction >= 0.0f && *fraction <= 1.0f))
                Fail("'" + word + "' is not a fraction from 0 to 1");
            c.fractions.push_back(*fraction);
        } while (!in.AtEnd());
    } else if (c.name == "hold") {
        c.path = in.Next("path");
        c.seconds = ParseSeconds(in.Next("seconds"));
        in.ExpectEnd();
    } else if (c.name == "type") {
        Cursor raw(Trim(rawLine));
        raw.Next("command");
        c.path = raw.Next("path");
        c.text = raw.Rest();
    } else if (c.name == "key") {
        c.path = in.Next("key name");
        c.seconds = ParseSeconds(in.Next("seconds"));
        in.ExpectEnd();
    } else if (c.name == "until") {
        ReadUntil(line.substr(line.find("until") + 5), c);
    } else if (c.name == "expect") {
        c.condition = ParseCondition(in.Rest());
    } else {
        Fail("unknown command '" + c.name + "'");
    }
    c.line = std::string(Trim(c.name == "set" ? rawLine : line));
    return c;
}

// --- The driver ----------------------------------------------------------------------------

class Driver {
public:
    Driver(Engine& engine, PlaytestRecorder* recorder)
        : engine_(engine), input_(engine.GetService<InputSystem>()), events_(engine.GetService<EventSystem>()),
          recorder_(recorder) {
        // Scripts play as a player on a phone does: the touch controls are on screen from the start.
        input_.touchDevice = true;
    }

    void Run(const Command& c);
    const Invariants* invariants() const { return invariants_.get(); }

private:
    // Commands.
    void Load(const Command& c);
    void Restart();
    void Set(const Command& c);
    void Aim(const std::string& path, GameObject* target);
    void Walk(const std::string& path, GameObject* target);
    /// The pointers the tutorial shows now, in the order of their stage's list: the way to go,
    /// ending at what the stage is about.
    std::vector<GameObject*> ShownPointers();
    /// What a pointer marks: the first thing straight below its tip, else the pointer itself.
    GameObject* PointedAt(GameObject* pointer);
    void Press(const std::string& path, double holdSeconds);
    void Tap(const std::string& path);
    void Slide(const std::string& path, const std::vector<float>& fractions);
    void Type(const std::string& path, const std::string& text);
    void HoldKey(const std::string& name, double seconds);
    void Turn(float degrees);
    void Until(const Command& c);

    // Conditions.
    Verdict Evaluate(const Condition& c);
    Verdict EvaluateKey(const Condition& c);

    // Frames.
    void Frame();
    void RunFor(double seconds);
    /// Runs frames until the queued input has been applied, then one more.
    void Settle();
    double Now() { return engine_.clock().NowSeconds(); }

    // Finding things.
    GameObject* FindPath(std::string_view path);
    GameObject* Require(const std::string& path);
    GameObject* RequireActive(const std::string& path);
    FirstPersonController& RequirePlayer();
    Vector3 Centre(GameObject* object);
    float ReachDistance(const Vector3& from, GameObject* object, Vector3& closest);
    /// A screen pixel inside `rect` where a press reaches `handler`; names what is on top otherwise.
    std::optional<Vector2> FindPressPoint(RectTransform& rect, Component* handler, std::string& onTop);
    /// Checks a widget can be pressed and returns where.
    Vector2 PressableAt(const std::string& path, GameObject* object);

    // Input strokes.
    void LookStroke(FirstPersonController& player, Vector2 pixels, const std::string& path);

    Engine& engine_;
    InputSystem& input_;
    EventSystem& events_;
    PlaytestRecorder* recorder_; ///< null unless the run is recorded
    LogCapture log_{false};
    std::unique_ptr<Invariants> invariants_; ///< checked after every frame once `invariants` ran
};

// --- Frames ---

void Driver::Frame() {
    if (engine_.quitRequested()) Fail("the game quit");
    engine_.Frame();
    if (invariants_)
        if (const std::string& broken = invariants_->AfterFrame(); !broken.empty())
            Fail("frame " + std::to_string(invariants_->brokenFrame()) + ": " + broken);
}

void Driver::RunFor(double seconds) {
    const double end = Now() + seconds;
    while (Now() < end - 1e-9) Frame();
}

void Driver::Settle() {
    for (int i = 0; i < SettleFrameLimit && input_.pendingEvents() > 0; ++i) Frame();
    Frame();
}

// --- Finding things ---

namespace {

/// How far from a pointer's tip, horizontally, a glowing object counts as the one it marks.
constexpr float PointerGlowReachMetres = 2.5f;

GameObject* Descend(GameObject* object, const std::vector<std::string_view>& names, std::size_t index) {
    if (index == names.size()) return object;
    for (Transform* child : object->transform()->children()) {
        GameObject* go = child->gameObject();
        if (go->IsDestroyed() || go->name != names[index]) continue;
        if (GameObject* found = Descend(go, names, index + 1)) return found;
    }
    return nullptr;
}

} // namespace

GameObject* Driver::FindPath(std::string_view path) {
    std::vector<std::string_view> names;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (std::any_of(names.begin(), names.end(), [](std::string_view n) { return n.empty(); })) return nullptr;
    GameObject* found = nullptr;
    engine_.ForEachRoot([&](GameObject* root) {
        if (!found && root->name == names[0]) found = Descend(root, names, 1);
    });
    return found;
}

GameObject* Driver::Require(const std::string& path) {
    GameObject* object = FindPath(path);
    if (!object) Fail("no object at " + path);
    return object;
}

GameObject* Driver::RequireActive(const std::string& path) {
    GameObject* object = Require(path);
    if (!object->activeInHierarchy()) Fail(path + " is not active");
    return object;
}

std::vector<GameObject*> Driver::ShownPointers() {
    std::vector<GameObject*> shown;
    auto* tutorial = engine_.FindObjectOfType<game::TutorialManager>();
    if (!tutorial) return shown;
    // The stage shown is the one whose pointers are all on (stages share the door markers).
    for (const auto* list : {&tutorial->ComputerTut, &tutorial->DeliveryTut, &tutorial->ShelfTut, &tutorial->DustbinTut,
                             &tutorial->ShelfPriceTut, &tutorial->ShopOCTut, &tutorial->CheckoutCounterTut}) {
        std::vector<GameObject*> stage;
        for (const auto& pointer : *list)
            if (GameObject* object = pointer.get(); object && object->activeInHierarchy()) stage.push_back(object);
        if (!stage.empty() && stage.size() == list->size() && stage.size() > shown.size()) shown = stage;
    }
    return shown;
}

GameObject* Driver::PointedAt(GameObject* pointer) {
    Vector3 tip = pointer->transform()->position();
    for (Transform* child : pointer->transform()->children())
        if (child->position().y < tip.y) tip = child->position();
    // Something glowing beside the pointer is what it marks (boxes dropped round a delivery mark).
    GameObject* glowing = nullptr;
    float nearest = PointerGlowReachMetres;
    Transform* player = RequirePlayer().transform();
    for (Outline* outline : Outline::all()) {
        if (outline->transform()->IsChildOf(player)) continue; // what the player carries
        const Vector3 at = Centre(outline->gameObject());
        const float d = glm::length(Vector2{at.x - tip.x, at.z - tip.z});
        if (d <= nearest) {
            nearest = d;
            glowing = outline->gameObject();
        }
    }
    if (glowing) return glowing;
    RaycastHit hit;
    if (Physics::Raycast(tip, Vector3{0.0f, -1.0f, 0.0f}, hit, 5.0f) && hit.collider) return hit.collider->gameObject();
    return pointer;
}

FirstPersonController& Driver::RequirePlayer() {
    auto* player = engine_.FindObjectOfType<FirstPersonController>();
    if (!player) Fail("no player: no active object has a FirstPersonController");
    return *player;
}

Vector3 Driver::Centre(GameObject* object) {
    std::optional<Bounds> box;
    for (Collider* collider : object->GetComponentsInChildren<Collider>()) {
        if (!collider->isActiveAndEnabled()) continue;
        const Bounds b = collider->bounds();
        if (!box) {
            box = b;
        } else {
            box->Encapsulate(b.min());
            box->Encapsulate(b.max());
        }
    }
    return box ? box->center : object->transform()->position();
}

float Driver::ReachDistance(const Vector3& from, GameObject* object, Vector3& closest) {
    // Horizontal distance to the nearest point of the object's colliders, else to its position.
    float best = std::numeric_limits<float>::infinity();
    const Vector2 p{from.x, from.z};
    auto consider = [&](Vector2 lo, Vector2 hi, float y) {
        const Vector2 q = glm::clamp(p, lo, hi);
        const float d = glm::length(q - p);
        if (d < best) {
            best = d;
            closest = Vector3{q.x, y, q.y};
        }
    };
    for (Collider* collider : object->GetComponentsInChildren<Collider>()) {
        if (!collider->isActiveAndEnabled()) continue;
        const Bounds b = collider->bounds();
        consider({b.min().x, b.min().z}, {b.max().x, b.max().z}, b.center.y);
    }
    if (!std::isfinite(best)) {
        const Vector3 at = object->transform()->position();
        consider({at.x, at.z}, {at.x, at.z}, at.y);
    }
    return best;
}

std::optional<Vector2> Driver::FindPressPoint(RectTransform& rect, Component* handler, std::string& onTop) {
    const Rect r = rect.ScreenRect();
    const Rect screen{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    std::vector<Vector2> candidates{r.center()};
    for (float fy : {0.5f, 0.25f, 0.75f, 0.1f, 0.9f})
        for (float fx : {0.5f, 0.25f, 0.75f, 0.1f, 0.9f}) candidates.push_back({r.x + r.width * fx, r.y + r.height * fy});
    onTop.clear();
    for (const Vector2 p : candidates) {
        if (!screen.Contains(p)) continue;
        Component* hit = events_.RaycastTop(p);
        Component* reached = hit ? EventSystem::FindHandler(hit->gameObject()) : nullptr;
        if (reached && reached == handler) return p;
        if (onTop.empty()) onTop = hit ? hit->gameObject()->name : "nothing that takes input";
    }
    if (onTop.empty()) onTop = "the edge of the screen (it lies off screen)";
    return std::nullopt;
}

Vector2 Driver::PressableAt(const std::string& path, GameObject* object) {
    auto* rect = object->GetComponent<RectTransform>();
    if (!rect) Fail(path + " is not a UI widget (no RectTransform)");
    const Canvas* canvas = rect->canvas();
    if (!canvas || canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay)
        Fail(path + " is not on a screen canvas");
    if (CanvasGroup::StateAt(object).alpha <= 0.0f) Fail(path + " is not visible (its canvas group alpha is 0)");
    if (auto* selectable = object->GetComponent<Selectable>(); selectable && !selectable->IsInteractable())
        Fail(path + " is not interactable");
    Component* handler = EventSystem::FindHandler(object);
    if (!handler) Fail(path + " takes no pointer input");
    std::string onTop;
    const auto at = FindPressPoint(*rect, handler, onTop);
    if (!at) Fail(path + " cannot be reached: covered by " + onTop);
    return *at;
}

// --- Commands ---

void Driver::Run(const Command& c) {
    const std::string& command = c.name;
    if (command.empty()) return;
    // What changes state without going through input is recorded as the command itself.
    const bool recorded = recorder_ && (command == "seed" || command == "date" || command == "load" || command == "restart" ||
                                        command == "set" || command == "screen" || command == "invariants");
    if (recorded) recorder_->BeginCommand(c.line);
    if (command == "seed") {
        Random::InitState(c.seed);
    } else if (command == "date") {
        engine::DeviceClock::Fix(c.date);
    } else if (command == "load") {
        Load(c);
    } else if (command == "restart") {
        Restart();
    } else if (command == "invariants") {
        if (!invariants_) invariants_ = std::make_unique<Invariants>(engine_);
    } else if (command == "set") {
        Set(c);
    } else if (command == "wait") {
        RunFor(c.seconds);
    } else if (command == "frames") {
        for (long long i = 0; i < c.frames; ++i) Frame();
    } else if (command == "screen") {
        Screen::SetSize(c.width, c.height);
    } else if (command == "input") {
        QueueInput(input_, c.event);
    } else if (command == "aim" || command == "walk" || command == "press" || command == "tap") {
        if (c.path == TutorialPointerPath && (command == "aim" || command == "walk")) {
            const std::vector<GameObject*> pointers = ShownPointers();
            if (pointers.empty()) Fail(command + " " + c.path + ": the tutorial shows no pointer now");
            if (command == "aim") Aim(c.path, PointedAt(pointers.back()));
            if (command == "walk")
                for (const Ref<GameObject>& pointer : std::vector<Ref<GameObject>>(pointers.begin(), pointers.end())) {
                    if (!pointer) Fail("walk " + c.path + ": a pointer of the tutorial went away on the way");
                    Walk(c.path + " (" + pointer->name + ")", pointer.get());
                }
        } else {
            if (command == "aim") Aim(c.path, RequireActive(c.path));
            if (command == "walk") Walk(c.path, RequireActive(c.path));
        }
        if (command == "press") Press(c.path, 0.0);
        if (command == "tap") Tap(c.path);
    } else if (command == "turn") {
        Turn(c.floatValue);
    } else if (command == "slide") {
        Slide(c.path, c.fractions);
    } else if (command == "hold") {
        Press(c.path, c.seconds);
    } else if (command == "type") {
        Type(c.path, c.text);
    } else if (command == "key") {
        HoldKey(c.path, c.seconds);
    } else if (command == "until") {
        Until(c);
    } else if (command == "expect") {
        const Verdict verdict = Evaluate(c.condition);
        if (!verdict.holds) Fail("expected " + c.condition.source + ", but " + verdict.why);
    }
    if (recorded) recorder_->EndCommand();
}

void Driver::Load(const Command& c) {
    SceneManager::LoadScene(c.buildIndex);
    Frame(); // the load happens at the end of this frame
    const Scene* active = SceneManager::GetActiveScene();
    if (!active || active->buildIndex() != c.buildIndex) Fail("scene " + c.word + " did not load (is it registered?)");
    Frame(); // the new scene's components start
}

void Driver::Restart() {
    const Scene* active = SceneManager::GetActiveScene();
    if (!active) Fail("restart: no scene is loaded");
    const int index = active->buildIndex();
    if (invariants_) invariants_->BeforeRestart();
    if (!Prefs::Store().Reopen()) Fail("restart: the save file could not be read back");
    if (invariants_)
        if (const std::string& broken = invariants_->AfterRestart(); !broken.empty())
            Fail("frame " + std::to_string(invariants_->brokenFrame()) + ": " + broken);
    SceneManager::LoadScene(index);
    Frame();
    Frame();
}

void Driver::Set(const Command& c) {
    if (c.valueType == "string")
        Prefs::SetString(c.path, c.text);
    else if (c.valueType == "int")
        Prefs::SetInt(c.path, c.intValue);
    else
        Prefs::SetFloat(c.path, c.floatValue);
    if (invariants_) invariants_->Rebase(); // what a script sets is no sale, order or reward
}

void Driver::HoldKey(const std::string& name, double seconds) {
    const Key key = KeyFromName(name);
    if (key == Key::None) Fail("unknown key '" + name + "'");
    input_.QueueKey(key, true);
    RunFor(std::max(seconds, 1.0 / 1000.0));
    input_.QueueKey(key, false);
    Settle();
}

void Driver::Until(const Command& c) {
    const Condition& condition = c.condition;
    const double end = Now() + c.seconds;
    Verdict verdict = Evaluate(condition);
    while (!verdict.holds) {
        if (Now() >= end - 1e-9)
            Fail(condition.source + " did not hold within " + c.word + " s: " + verdict.why);
        Frame();
        verdict = Evaluate(condition);
    }
}

void Driver::Press(const std::string& path, double holdSeconds) {
    GameObject* object = RequireActive(path);
    const Vector2 at = PressableAt(path, object);
    input_.QueueTouch(TapFinger, TouchPhase::Began, at);
    if (holdSeconds > 0.0) RunFor(holdSeconds);
    input_.QueueTouch(TapFinger, TouchPhase::Ended, at);
    Settle();
}

void Driver::Slide(const std::string& path, const std::vector<float>& fractions) {
    GameObject* object = RequireActive(path);
    auto* slider = object->GetComponent<Slider>();
    if (!slider) Fail(path + " is not a slider");
    PressableAt(path, object); // shown, interactable and not covered
    const RectTransform* track = slider->handleRect ? slider->handleRect->parentRect() : nullptr;
    if (!track) track = object->GetComponent<RectTransform>();
    const Rect r = track->ScreenRect();
    auto at = [&](float fraction) { return Vector2{r.x + r.width * fraction, r.y + r.height * 0.5f}; };
    // Down at the first point, then one move a frame: each move is one change of the value.
    input_.QueueTouch(TapFinger, TouchPhase::Began, at(fractions.front()));
    Settle();
    for (std::size_t i = 1; i < fractions.size(); ++i) {
        input_.QueueTouch(TapFinger, TouchPhase::Moved, at(fractions[i]));
        Settle();
    }
    input_.QueueTouch(TapFinger, TouchPhase::Ended, at(fractions.back()));
    Settle();
}

void Driver::Tap(const std::string& path) {
    GameObject* object = RequireActive(path);
    Vector2 at{0.0f};
    if (auto* rect = object->GetComponent<RectTransform>();
        rect && rect->canvas() && rect->canvas()->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) {
        at = rect->ScreenRect().center();
    } else {
        Camera* camera = Camera::main();
        if (!camera) Fail("no camera to tap through");
        const Vector3 screen = camera->WorldToScreenPoint(Centre(object));
        if (screen.z <= camera->nearClipPlane) Fail(path + " is behind the camera");
        at = Vector2{screen.x, screen.y};
    }
    if (at.x < 0.0f || at.y < 0.0f || at.x > static_cast<float>(Screen::width()) ||
        at.y > static_cast<float>(Screen::height()))
        Fail(path + " is off the screen (at " + FormatNumber(at.x) + ", " + FormatNumber(at.y) + ")");
    input_.QueueTouch(TapFinger, TouchPhase::Began, at);
    input_.QueueTouch(TapFinger, TouchPhase::Ended, at);
    Settle();
}

void Driver::Type(const std::string& path, const std::string& text) {
    GameObject* object = RequireActive(path);
    auto* field = object->GetComponent<InputField>();
    if (!field) Fail(path + " is not an input field");
    const Vector2 at = PressableAt(path, object);
    input_.QueueTouch(TapFinger, TouchPhase::Began, at);
    input_.QueueTouch(TapFinger, TouchPhase::Ended, at);
    Settle();
    if (events_.focusedInputField() != field) Fail(path + " did not take the focus");
    input_.QueueText(text);
    input_.QueueKey(Key::Return, true);
    input_.QueueKey(Key::Return, false);
    Settle();
}

void Driver::LookStroke(FirstPersonController& player, Vector2 pixels, const std::string& path) {
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    // A stroke starts where the finger (or mouse) reaches the look input and stays on screen.
    Vector2 start = screen * 0.5f;
    TouchLookArea* area = player.lookArea.get();
    const bool touch = area && area->isActiveAndEnabled();
    if (touch) {
        auto* rect = area->GetComponent<RectTransform>();
        std::string onTop;
        const auto at = rect ? FindPressPoint(*rect, area, onTop) : std::nullopt;
        if (!at) Fail("aim " + path + ": the look area cannot be reached: covered by " + (rect ? onTop : "nothing"));
        start = *at;
    } else {
        // The right button looks around only when it goes down off the UI.
        std::optional<Vector2> free;
        for (float fy : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f})
            for (float fx : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f})
                if (!free && !events_.RaycastTop(screen * Vector2{fx, fy})) free = screen * Vector2{fx, fy};
        if (!free) Fail("aim " + path + ": the UI covers the screen, so the mouse cannot look around");
        start = *free;
    }
    // Keep the end on screen; later strokes do the rest.
    float scale = 1.0f;
    for (int axis = 0; axis < 2; ++axis) {
        if (pixels[axis] > 0.0f) scale = std::min(scale, (screen[axis] - 1.0f - start[axis]) / pixels[axis]);
        if (pixels[axis] < 0.0f) scale = std::min(scale, (1.0f - start[axis]) / pixels[axis]);
    }
    pixels *= std::max(scale, 0.0f);
    const Vector2 end = start + pixels;

    if (touch) {
        // Past the drag threshold first so that a small stroke still turns; the look area counts
        // the whole path from the press.
        const float threshold = events_.dragThresholdPixels + 2.0f;
        const Vector2 away = glm::length(pixels) > 1e-3f ? glm::normalize(pixels) : Vector2{1.0f, 0.0f};
        Vector2 kick = start + away * threshold;
        if (!Rect{0.0f, 0.0f, screen.x, screen.y}.Contains(kick)) kick = start - away * threshold;
        input_.QueueTouch(LookFinger, TouchPhase::Began, start);
        input_.QueueTouch(LookFinger, TouchPhase::Moved, kick);
        input_.QueueTouch(LookFinger, TouchPhase::Moved, end);
        input_.QueueTouch(LookFinger, TouchPhase::Ended, end);
    } else {
        input_.QueueMouseMove(start);
        Settle();
        input_.QueueMouseButton(1, true);
        input_.QueueMouseMove(end);
        Frame();
        input_.QueueMouseButton(1, false);
    }
    Settle();
}

void Driver::Aim(const std::string& path, GameObject* target) {
    FirstPersonController& player = RequirePlayer();
    Camera* camera = player.camera();
    if (!camera) Fail("aim " + path + ": the player has no camera");
    const Ref<FirstPersonController> playerRef(&player);
    const Ref<Camera> cameraRef(camera);
    const Ref<GameObject> targetRef(target);
    const std::string targetName = target->name;
    const double deadline = Now() + AimTimeoutSec;
    float best = std::numeric_limits<float>::infinity();
    int strokesWithoutProgress = 0;
    for (;;) {
        if (!playerRef || !cameraRef) Fail("aim " + path + ": the player is gone");
        if (!targetRef) Fail("aim " + path + ": " + targetName + " is gone (destroyed while the view turned)");
        const Vector3 eye = camera->transform()->position();
        const Vector3 toTarget = Centre(target) - eye;
        if (glm::length(toTarget) < 1e-3f) Fail("aim " + path + ": the camera is at its centre");
        const Vector3 forward = glm::normalize(camera->transform()->forward());
        const Vector3 want = glm::normalize(toTarget);
        const float error = glm::degrees(std::acos(std::clamp(glm::dot(forward, want), -1.0f, 1.0f)));
        if (error <= PlaytestAimToleranceDeg) return;
        const std::string off = FormatNumber(std::round(error * 10.0f) / 10.0f);
        if (Now() >= deadline) Fail("aim " + path + ": the view is still " + off + " degrees off after " +
                                    FormatNumber(AimTimeoutSec) + " s");
        if (error < best - 0.01f) {
            best = error;
            strokesWithoutProgress = 0;
        } else if (++strokesWithoutProgress >= AimStrokesWithoutProgress) {
            Fail("aim " + path + ": the view does not turn any closer (" + off +
                 " degrees off; look switched off, input blocked or beyond the pitch limit)");
        }
        // Heading and pitch wanted against those of now; positive pitch looks down.
        const float yawNow = glm::degrees(std::atan2(forward.x, forward.z));
        const float yawWant = glm::degrees(std::atan2(want.x, want.z));
        const float pitchNow = -glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
        const float pitchWant = -glm::degrees(std::asin(std::clamp(want.y, -1.0f, 1.0f)));
        const Vector2 perPixel = player.LookDegreesPerPixel();
        Vector2 pixels{0.0f};
        if (perPixel.x != 0.0f) pixels.x = math::DeltaAngle(yawNow, yawWant) / perPixel.x;
        if (perPixel.y != 0.0f) pixels.y = (pitchNow - pitchWant) / perPixel.y;
        LookStroke(player, pixels, path);
    }
}

void Driver::Turn(float degrees) {
    FirstPersonController& player = RequirePlayer();
    const Vector2 perPixel = player.LookDegreesPerPixel();
    if (perPixel.x == 0.0f) Fail("turn: the view does not turn with the look input");
    LookStroke(player, {degrees / perPixel.x, 0.0f}, "(turn)");
}

void Driver::Walk(const std::string& path, GameObject* target) {
    FirstPersonController& player = RequirePlayer();
    const Ref<FirstPersonController> playerRef(&player);
    const Ref<GameObject> targetRef(target); // a scene change or a used box may take it on the way
    const std::string targetName = target->name;
    Vector3 closest{0.0f};
    float distance = ReachDistance(player.transform()->position(), target, closest);
    if (distance <= PlaytestReachMetres) return;

    Joystick* stick = player.joystick.get();
    const bool useStick = stick && stick->isActiveAndEnabled();
    Vector2 fingerAt{0.0f};
    if (useStick) {
        auto* rect = stick->GetComponent<RectTransform>();
        std::string onTop;
        const auto at = rect ? FindPressPoint(*rect, stick, onTop) : std::nullopt;
        if (!at) Fail("walk " + path + ": the joystick cannot be reached: covered by " + (rect ? onTop : "nothing"));
        fingerAt = *at;
        input_.QueueTouch(StickFinger, TouchPhase::Began, fingerAt);
    }
    std::vector<Key> held;
    auto release = [&] {
        if (useStick) input_.QueueTouch(StickFinger, TouchPhase::Ended, fingerAt);
        for (Key k : held) input_.QueueKey(k, false);
        held.clear();
        Settle();
    };

    const double started = Now();
    const double deadline = started + 3.0 * distance / std::max(player.moveSpeed, 0.1f) + 3.0;
    float best = distance;
    double lastProgress = started;
    while (distance > PlaytestReachMetres) {
        const std::string away = FormatNumber(std::round(distance * 100.0f) / 100.0f);
        if (!playerRef) Fail("walk " + path + ": the player is gone");
        if (Now() >= deadline) {
            release();
            Fail("walk " + path + ": still " + away + " m away after " + FormatNumber(Now() - started) + " s");
        }
        if (Now() - lastProgress >= WalkStuckSec) {
            release();
            Fail("walk " + path + ": the player does not get closer (" + away +
                 " m away; movement switched off, input blocked or something in the way)");
        }
        // Direction to the target in the body's frame: x right, y forward.
        const Vector3 position = player.transform()->position();
        Vector3 forward = player.transform()->forward();
        forward.y = 0.0f;
        forward = glm::length(forward) > 1e-5f ? glm::normalize(forward) : math::Forward;
        const Vector3 right{forward.z, 0.0f, -forward.x};
        Vector3 to = closest - position;
        to.y = 0.0f;
        Vector2 local{glm::dot(to, right), glm::dot(to, forward)};
        local = glm::length(local) > 1e-5f ? glm::normalize(local) : Vector2{0.0f, 1.0f};
        if (useStick) {
            fingerAt = stick->CenterPixel() + local * stick->RangePixels();
            input_.QueueTouch(StickFinger, TouchPhase::Moved, fingerAt);
        } else {
            constexpr float Lean = 0.38f; // about 22.5 degrees: eight headings from four keys
            std::vector<Key> want;
            if (local.y > Lean) want.push_back(Key::W);
            if (local.y < -Lean) want.push_back(Key::S);
            if (local.x > Lean) want.push_back(Key::D);
            if (local.x < -Lean) want.push_back(Key::A);
            for (Key k : held)
                if (std::find(want.begin(), want.end(), k) == want.end()) input_.QueueKey(k, false);
            for (Key k : want)
                if (std::find(held.begin(), held.end(), k) == held.end()) input_.QueueKey(k, true);
            held = want;
        }
        Frame();
        if (!playerRef) Fail("walk " + path + ": the player is gone");
        if (!targetRef) {
            release();
            Fail("walk " + path + ": " + targetName + " is gone (destroyed on the way)");
        }
        distance = ReachDistance(player.transform()->position(), target, closest);
        if (distance < best - WalkProgressMetres) {
            best = distance;
            lastProgress = Now();
        }
    }
    release();
}

// --- Conditions ---

Verdict Driver::EvaluateKey(const Condition& c) {
    const StoreValue* stored = Prefs::Store().Find(c.subject);
    if (c.absentValue) {
        const bool holds = (c.op == "=") == (stored == nullptr);
        return {holds, stored ? "key " + c.subject + " is present" : "key " + c.subject + " is absent"};
    }
    if (!stored) return {c.op == "!=", "key " + c.subject + " is absent"};
    switch (stored->type) {
    case StoreValueType::Int: {
        const auto want = ParseNumber<std::int64_t>(c.value);
        const std::string found = "key " + c.subject + " is " + std::to_string(stored->intValue) + " (int)";
        if (!want) return {false, found + " and '" + c.value + "' is not an int"};
        return {Compare<std::int64_t>(stored->intValue, c.op, *want), found};
    }
    case StoreValueType::Float: {
        const auto want = ParseNumber<float>(c.value);
        const std::string found = "key " + c.subject + " is " + FormatNumber(stored->floatValue) + " (float)";
        if (!want) return {false, found + " and '" + c.value + "' is not a number"};
        return {Compare<float>(stored->floatValue, c.op, *want), found};
    }
    case StoreValueType::String:
        return {Compare<std::string>(stored->stringValue, c.op, c.value),
                "key " + c.subject + " is " + Quote(stored->stringValue) + " (string)"};
    }
    return {false, "key " + c.subject + " has an unknown type"};
}

Verdict Driver::Evaluate(const Condition& c) {
    switch (c.kind) {
    case Condition::Kind::Key:
        return EvaluateKey(c);
    case Condition::Kind::Active: {
        GameObject* object = FindPath(c.subject);
        if (!object) return {false, "no object at " + c.subject};
        const bool active = object->activeInHierarchy();
        return {active == c.expectActive, c.subject + (active ? " is active" : " is not active")};
    }
    case Condition::Kind::Text: {
        GameObject* object = FindPath(c.subject);
        if (!object) return {false, "no object at " + c.subject};
        std::optional<std::string> shown;
        if (auto* label = object->GetComponent<Text>())
            shown = label->text;
        else if (auto* field = object->GetComponent<InputField>())
            shown = field->text();
        else if (auto* world = object->GetComponent<WorldText>())
            shown = world->text;
        else if (auto* below = object->GetComponentInChildren<Text>(true))
            shown = below->text;
        if (!shown) return {false, c.subject + " shows no text"};
        return {*shown == c.value, c.subject + " shows " + Quote(*shown)};
    }
    case Condition::Kind::Log:
        return {log_.Contains(c.value), "no line " + Quote(c.value) + " was logged"};
    case Condition::Kind::At: {
        GameObject* object = FindPath(c.subject);
        if (!object) return {false, "no object at " + c.subject};
        const Vector3 p = object->transform()->position();
        const float axes[] = {p.x, p.y, p.z};
        const char* const suffixes[] = {"_x", "_y", "_z"};
        std::string found = c.subject + " stands at (" + FormatNumber(p.x) + ", " + FormatNumber(p.y) + ", " +
                            FormatNumber(p.z) + ")";
        for (int i = 0; i < 3; ++i) {
            const std::string key = c.value + suffixes[i];
            if (!Prefs::HasKey(key)) return {false, found + " and no key " + key + " is stored"};
            if (std::abs(Prefs::GetFloat(key) - axes[i]) > AtToleranceMetres)
                return {false, found + " and " + key + " is " + FormatNumber(Prefs::GetFloat(key))};
        }
        return {true, found};
    }
    }
    return {false, "unknown condition"};
}

} // namespace

namespace {

bool HasCommand(std::string_view script) {
    for (std::size_t start = 0; start <= script.size();) {
        const std::size_t newline = script.find('\n', start);
        if (!Trim(StripComment(script.substr(start, newline - start))).empty()) return true;
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return false;
}

/// Why a recording cannot be replayed as it was recorded: it starts with the recorder's header
/// but lacks the line the recorder ends a whole recording with, so it was cut short and its last
/// line may be cut in the middle (a number that lost digits). Empty for a whole recording and for
/// a hand-written script.
std::string CutRecordingProblem(std::string_view script) {
    const std::size_t firstEnd = script.find('\n');
    if (Trim(script.substr(0, firstEnd)) != RecordingHeaderLine) return {};
    for (std::size_t start = 0; start <= script.size();) {
        const std::size_t newline = script.find('\n', start);
        if (Trim(script.substr(start, newline - start)) == RecordingEndLine) return {};
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return "is a recording that was cut short (its closing line \"" + std::string(RecordingEndLine) +
           "\" is missing), so it cannot replay what was recorded; delete its first line to play what it holds";
}

} // namespace

int RunPlaytestScript(engine::Engine& engine, std::string_view script, std::ostream& out, PlaytestRecorder* recorder) {
    // A script that checks nothing must not pass as if it had.
    if (!HasCommand(script)) {
        out << "playtest: the script has no commands\n";
        return 2;
    }
    if (const std::string cut = CutRecordingProblem(script); !cut.empty()) {
        out << "playtest: the script " << cut << "\n";
        return 2;
    }
    Driver driver(engine, recorder);
    int lineNumber = 0;
    int commands = 0;
    std::size_t start = 0;
    while (start <= script.size()) {
        const std::size_t newline = script.find('\n', start);
        const std::string_view line =
            script.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        ++lineNumber;
        try {
            if (!Trim(StripComment(line)).empty()) ++commands;
            driver.Run(ReadCommand(line));
        } catch (const LineFailure& failure) {
            out << "line " << lineNumber << ": " << failure.reason << "\n";
            return 1;
        } catch (const std::exception& e) {
            out << "line " << lineNumber << ": " << e.what() << "\n";
            return 1;
        }
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    out << "playtest passed: " << commands << " commands\n";
    return 0;
}

struct PlaytestSession::State {
    explicit State(Engine& engine, PlaytestRecorder* recorder) : driver(engine, recorder) {}
    Driver driver;
};

PlaytestSession::PlaytestSession(engine::Engine& engine, PlaytestRecorder* recorder)
    : state_(std::make_unique<State>(engine, recorder)) {}

PlaytestSession::~PlaytestSession() = default;

std::string PlaytestSession::Play(std::string_view line) {
    try {
        state_->driver.Run(ReadCommand(line));
    } catch (const LineFailure& failure) {
        return failure.reason;
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

const Invariants* PlaytestSession::invariants() const { return state_->driver.invariants(); }

int ReadPlaytestScript(std::string_view script, std::ostream& out) {
    int lineNumber = 0;
    for (std::size_t start = 0; start <= script.size(); ++lineNumber) {
        const std::size_t newline = std::min(script.find('\n', start), script.size());
        try {
            ReadCommand(script.substr(start, newline - start));
        } catch (const LineFailure& failure) {
            out << "line " << lineNumber + 1 << ": " << failure.reason << "\n";
            return 1;
        }
        start = newline + 1;
    }
    return 0;
}

bool ReadPlaytestFile(const std::filesystem::path& script, std::string& text, std::ostream& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(script, ec)) {
        out << "playtest: " << script.string() << " is a folder, not a script\n";
        return false;
    }
    std::ifstream file(script, std::ios::binary);
    if (!file) {
        out << "playtest: cannot read " << script.string() << "\n";
        return false;
    }
    std::ostringstream read;
    read << file.rdbuf();
    text = std::move(read).str();
    if (text.empty()) {
        out << "playtest: " << script.string() << " is empty\n";
        return false;
    }
    if (!HasCommand(text)) {
        out << "playtest: " << script.string() << " has no commands, only blank lines and comments\n";
        return false;
    }
    if (const std::string cut = CutRecordingProblem(text); !cut.empty()) {
        out << "playtest: " << script.string() << " " << cut << "\n";
        return false;
    }
    return true;
}

int RunPlaytest(engine::Engine& engine, const std::filesystem::path& script, std::ostream& out,
                PlaytestRecorder* recorder) {
    std::string text;
    if (!ReadPlaytestFile(script, text, out)) return 2;
    return RunPlaytestScript(engine, text, out, recorder);
}

} // namespace app

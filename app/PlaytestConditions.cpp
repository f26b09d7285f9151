#include "app/PlaytestDriver.hpp"
#include "app/ShownTexts.hpp"

#include "engine/core/Engine.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"

#include <cmath>
#include <cstdint>

namespace app::playtest {

using namespace engine;

namespace {

/// How near the stored place an object must stand for `at` to hold.
constexpr float AtToleranceMetres = 0.01f;

template <class T>
bool Compare(const T& a, const std::string& op, const T& b) {
    if (op == "=") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    return a >= b;
}

} // namespace

Task Driver::PlayUntil(const Command& c) {
    const Condition& condition = c.condition;
    const double end = Now() + c.seconds;
    Verdict verdict = Evaluate(condition);
    while (!verdict.holds) {
        if (Now() >= end - 1e-9)
            Fail(condition.source + " did not hold within " + c.word + " s: " + verdict.why);
        co_await Frame();
        verdict = Evaluate(condition);
    }
}

void Driver::PlayExpect(const Command& c) {
    const Verdict verdict = Evaluate(c.condition);
    if (!verdict.holds) Fail("expected " + c.condition.source + ", but " + verdict.why);
}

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
    case Condition::Kind::Latin: {
        const std::vector<ShownText> shown = ShownLatinTexts(engine_, c.allowed);
        constexpr std::size_t Named = 6;
        std::string why;
        for (std::size_t i = 0; i < shown.size() && i < Named; ++i)
            why += (i ? "; " : "") + shown[i].path + " shows " + Quote(shown[i].text);
        if (shown.size() > Named) why += "; and " + std::to_string(shown.size() - Named) + " more";
        return {shown.empty(), shown.empty() ? "no shown text holds a Latin word" : why};
    }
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

} // namespace app::playtest

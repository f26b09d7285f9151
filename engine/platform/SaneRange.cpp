#include "engine/platform/SaneRange.hpp"

#include "engine/core/CharConv.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"

#include <cmath>
#include <string>
#include <unordered_map>

namespace engine {

namespace {

/// What was last reported for each name: repeated reads of the same bad value stay quiet.
std::unordered_map<std::string, std::string>& Reported() {
    static std::unordered_map<std::string, std::string> reported;
    return reported;
}

std::string Text(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "infinity" : "-infinity";
    char buffer[32];
    const auto [end, ec] = ToChars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

std::string Text(std::int32_t value) { return std::to_string(value); }

template <class T>
bool Finite(T value) {
    if constexpr (std::is_same_v<T, float>) return std::isfinite(value);
    return true;
}

} // namespace

template <class T>
T SaneRange<T>::Check(std::string_view what, T value, T fallback) const {
    // The finite test is separate because an infinite bound would let infinity through Contains;
    // it also picks the wording of the message below.
    if (Finite(value) && Contains(value)) return value;
    const std::string shown = Text(value);
    auto [at, added] = Reported().try_emplace(std::string(what), shown);
    // Only the last reported text is kept: with a range of [0, 1], reading 5, 5, 7, 5 logs the
    // first, third and fourth. A good value in between does not clear the entry.
    if (!added && at->second == shown) return fallback;
    at->second = shown;
    const std::string why = Finite(value) ? "is outside [" + Text(lowest) + ", " + Text(highest) + "]"
                                          : "is not a finite number";
    Log::Error("Saved value \"" + std::string(what) + "\" = " + shown + " " + why + "; using " + Text(fallback) +
               " instead.");
    return fallback;
}

template <class T>
T SaneRange<T>::Read(std::string_view key, T fallback) const {
    const StoreValue* stored = Prefs::Store().Find(key);
    if constexpr (std::is_same_v<T, float>) {
        if (!stored || stored->type != StoreValueType::Float) return fallback;
        return Check(key, stored->floatValue, fallback);
    } else {
        if (!stored || stored->type != StoreValueType::Int) return fallback;
        return Check(key, stored->intValue, fallback);
    }
}

// The member bodies are visible only here and the header declares these two extern, so another
// number type would need its own line here.
template struct SaneRange<float>;
template struct SaneRange<std::int32_t>;

namespace detail {
void ForgetReportedValues() { Reported().clear(); }
} // namespace detail

} // namespace engine

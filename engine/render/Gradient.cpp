/*
 * Evaluates a colour gradient at a point in time. Evaluate samples colour and alpha keys
 * separately through Sample, which sorts its own copy, so SetKeys may store them in whatever order
 * they come.
 */
#include "engine/render/Gradient.hpp"

#include <algorithm>

namespace engine {

namespace {

/// Value at `t` from keys sorted by time, by `get(key)`; `fallback` with no keys.
template <class Key, class Get, class V>
V Sample(std::vector<Key> keys, float t, bool fixed, Get&& get, V fallback) {
    if (keys.empty()) return fallback;
    // A stable sort keeps keys of equal time in list order, so two of them form a hard step from
    // the first to the second.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    if (t <= keys.front().time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            if (fixed) return get(t < keys[i].time ? keys[i - 1] : keys[i]);
            const float span = keys[i].time - keys[i - 1].time;
            // Values 10 at 0.2 and 30 at 0.6 give f = 0.25 at t = 0.3, and so 15.
            const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
        }
    }
    return get(keys.back());
}

} // namespace

Color Gradient::Evaluate(float time) const {
    const float t = std::clamp(time, 0.0f, 1.0f);
    const bool fixed = mode == Mode::Fixed;
    // Opacity comes from alphaKeys alone; a colour key's own alpha is dropped.
    const Vector3 rgb = Sample(colorKeys, t, fixed, [](const GradientColorKey& k) { return Vector3(k.color); },
                               Vector3(1.0f));
    const float a = Sample(alphaKeys, t, fixed, [](const GradientAlphaKey& k) { return k.alpha; }, 1.0f);
    return Color(rgb, a);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    colorKeys = std::move(colors);
    alphaKeys = std::move(alphas);
}

} // namespace engine

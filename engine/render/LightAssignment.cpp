#include "engine/render/LightAssignment.hpp"

#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

/// Squared distance from the light to the box's nearest point, or negative when out of reach.
float ReachSquared(const LightAssignment::PointLight& light, Vector3 lo, Vector3 hi) {
    const Vector3 centre(light.positionRange);
    const Vector3 nearest = glm::clamp(centre, lo, hi);
    const float range = light.positionRange.w;
    const float d2 = glm::dot(nearest - centre, nearest - centre);
    return d2 > range * range ? -1.0f : d2;
}

} // namespace

void LightAssignment::Gather(const Vector3& eye) {
    const RenderSettings& settings = RenderSettings::Get();
    ambient_ = Vector3(settings.ambientLight) * settings.ambientIntensity;
    sunDirection_ = Vector3(0.0f, -1.0f, 0.0f);
    sunColor_ = Vector3(0.0f);
    if (Light* sun = Light::sun()) {
        sunDirection_ = sun->transform()->forward();
        sunColor_ = Vector3(sun->color) * sun->intensity;
    }
    std::vector<std::pair<float, Light*>> lit;
    for (Light* light : Light::all())
        if (light->type == Light::Type::Point && light->intensity > 0.0f && light->range > 0.0f)
            lit.emplace_back(glm::distance(light->transform()->position(), eye) - light->range, light);
    std::sort(lit.begin(), lit.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    points_.clear();
    for (const auto& [order, light] : lit)
        points_.push_back({Vector4(light->transform()->position(), light->range), Vector3(light->color) * light->intensity});
}

void LightAssignment::Pick(Vector3 lo, Vector3 hi, float longestEdge, LightPick& pick, bool facetted) const {
    // Each reaching light by the most it can add anywhere on the box: the shader's falloff at
    // the nearest point, facing it square on.
    ranked_.clear();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const float d2 = ReachSquared(points_[i], lo, hi);
        if (d2 < 0.0f) continue;
        const float r = points_[i].positionRange.w;
        const float a = 1.0f - d2 / (r * r);
        const Vector3& c = points_[i].color;
        const float most = a * a * std::max({c.r, c.g, c.b});
        if (most < kNegligible) continue;
        ranked_.emplace_back(most, static_cast<std::uint16_t>(i));
    }
    std::stable_sort(ranked_.begin(), ranked_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Per pixel: the strongest (on a curved mesh), and any light too close to blend; per corner:
    // the rest.
    const int strongestPerPixel = facetted ? 0 : kPerPixel;
    pick.indices.clear();
    pick.perPixel = 0;
    std::vector<std::uint16_t>& all = pick.indices;
    std::size_t corners = 0;
    std::uint16_t cornerLights[kMaxPointLights];
    for (const auto& [most, i] : ranked_) {
        const float d2 = ReachSquared(points_[i], lo, hi);
        const bool blendable = most * longestEdge * longestEdge < kBlendable * d2;
        if ((pick.perPixel < strongestPerPixel || !blendable) && pick.perPixel < kMaxPointLights) {
            all.push_back(i);
            ++pick.perPixel;
        } else if (blendable && corners < kMaxPointLights) {
            cornerLights[corners++] = i;
        }
    }
    all.insert(all.end(), cornerLights, cornerLights + corners);
    // Each group in the lights' own order, so meshes lit alike share an instanced draw.
    std::sort(all.begin(), all.begin() + pick.perPixel);
    std::sort(all.begin() + pick.perPixel, all.end());
}

int LightAssignment::Reaching(Vector3 lo, Vector3 hi, Vector4* positionRanges, Vector3* colors) const {
    int count = 0;
    for (const PointLight& light : points_) {
        if (count == kMaxPointLights) break;
        if (ReachSquared(light, lo, hi) < 0.0f) continue;
        positionRanges[count] = light.positionRange;
        colors[count] = light.color;
        ++count;
    }
    return count;
}

} // namespace engine

#include "engine/render/LightAssignment.hpp"

#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

bool Reaches(const LightAssignment::PointLight& light, Vector3 lo, Vector3 hi) {
    const Vector3 centre(light.positionRange);
    const Vector3 nearest = glm::clamp(centre, lo, hi);
    const float range = light.positionRange.w;
    return !(glm::dot(nearest - centre, nearest - centre) > range * range);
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

void LightAssignment::Reaching(Vector3 lo, Vector3 hi, std::vector<std::uint16_t>& indices) const {
    indices.clear();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (indices.size() == kMaxPointLights) break;
        if (Reaches(points_[i], lo, hi)) indices.push_back(static_cast<std::uint16_t>(i));
    }
}

int LightAssignment::Reaching(Vector3 lo, Vector3 hi, Vector4* positionRanges, Vector3* colors) const {
    int count = 0;
    for (const PointLight& light : points_) {
        if (count == kMaxPointLights) break;
        if (!Reaches(light, lo, hi)) continue;
        positionRanges[count] = light.positionRange;
        colors[count] = light.color;
        ++count;
    }
    return count;
}

} // namespace engine

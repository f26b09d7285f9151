/*
 * Builds preset materials and maps shader-style names onto their storage. "_Color" and
 * "_EmissionColor" go to the two colour members, while other names go to floats_, where SetColor
 * splits a colour into four entries and GetColor gathers them again through the float calls.
 */
#include "engine/render/Material.hpp"

#include <algorithm>

namespace engine {

namespace {
// In the order of Color's indices 0 to 3, since GetColor and SetColor pair entry i with channel i.
constexpr const char* kChannels[4] = {".r", ".g", ".b", ".a"};
}

Material Material::Colored(Color color) {
    Material m;
    m.color = color;
    return m;
}

Material Material::Transparent(Color color) {
    Material m;
    m.color = color;
    m.renderMode = RenderMode::Transparent;
    return m;
}

// Each call makes a new material, so retinting one sky leaves the others alone.
std::shared_ptr<Material> Material::Skybox() {
    auto sky = std::make_shared<Material>();
    sky->unlit = true;
    sky->SetFloat("_Exposure", 1.0f);
    sky->SetColor("_Tint", Color(1.0f));
    sky->SetColor("_SkyColor", Color(0.32f, 0.55f, 0.86f, 1.0f));
    sky->SetColor("_HorizonColor", Color(0.78f, 0.86f, 0.93f, 1.0f));
    sky->SetColor("_GroundColor", Color(0.36f, 0.34f, 0.31f, 1.0f));
    return sky;
}

bool Material::HasProperty(std::string_view name) const {
    if (name == "_Color" || name == "_EmissionColor") return true;
    // A colour has no entry under its bare name: "_Tint" is found through "_Tint.r".
    const std::string red = std::string(name) + kChannels[0];
    return std::any_of(floats_.begin(), floats_.end(), [&](const auto& p) { return p.first == name || p.first == red; });
}

float Material::GetFloat(std::string_view name) const {
    for (const auto& [key, value] : floats_)
        if (key == name) return value;
    return 0.0f;
}

// Overwrites an existing entry in place, so repeated calls do not pile up duplicates behind
// GetFloat's first match.
void Material::SetFloat(std::string_view name, float value) {
    for (auto& [key, stored] : floats_)
        if (key == name) {
            stored = value;
            return;
        }
    floats_.emplace_back(std::string(name), value);
}

Color Material::GetColor(std::string_view name) const {
    if (name == "_Color") return color;
    if (name == "_EmissionColor") return emission;
    Color c(0.0f);
    for (int i = 0; i < 4; ++i) c[i] = GetFloat(std::string(name) + kChannels[i]);
    return c;
}

void Material::SetColor(std::string_view name, Color value) {
    if (name == "_Color") {
        color = value;
        return;
    }
    if (name == "_EmissionColor") {
        emission = value;
        return;
    }
    for (int i = 0; i < 4; ++i) SetFloat(std::string(name) + kChannels[i], value[i]);
}

} // namespace engine

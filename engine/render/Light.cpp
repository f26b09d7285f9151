/*
 * Keeps one list of lights: OnEnable adds a light once, OnDisable removes it, and sun() scans from
 * the longest enabled light for a directional one.
 */
#include "engine/render/Light.hpp"

#include <algorithm>

namespace engine {

namespace {
std::vector<Light*> g_lights;
}

const std::vector<Light*>& Light::all() { return g_lights; }

Light* Light::sun() {
    for (Light* light : g_lights)
        if (light->type == Type::Directional) return light;
    return nullptr;
}

void Light::OnEnable() {
    if (std::find(g_lights.begin(), g_lights.end(), this) == g_lights.end()) g_lights.push_back(this);
}

void Light::OnDisable() { std::erase(g_lights, this); }

} // namespace engine

/*
 * Maintains the list of enabled outlines in enabling order; the search in OnEnable keeps a
 * repeated call from listing one twice.
 */
#include "engine/render/Outline.hpp"

#include <algorithm>

namespace engine {

namespace {
std::vector<Outline*> g_outlines;
}

const std::vector<Outline*>& Outline::all() { return g_outlines; }

void Outline::OnEnable() {
    if (std::find(g_outlines.begin(), g_outlines.end(), this) == g_outlines.end()) g_outlines.push_back(this);
}

void Outline::OnDisable() { std::erase(g_outlines, this); }

} // namespace engine

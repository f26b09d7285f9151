/*
 * Counts enabling and disabling across all world texts in one shared counter.
 */
#include "engine/ui/WorldText.hpp"

namespace engine {

namespace {
std::uint64_t g_version = 0;
}

std::uint64_t WorldText::version() { return g_version; }

void WorldText::OnEnable() { ++g_version; }
void WorldText::OnDisable() { ++g_version; }

} // namespace engine

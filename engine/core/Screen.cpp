/*
 * Holds the screen size in two shared variables, 1920 by 1080 until SetSize replaces them.
 */
#include "engine/core/Screen.hpp"

#include <algorithm>

namespace engine {

namespace {
int g_width = 1920;
int g_height = 1080;
} // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::SetSize(int w, int h) {
    g_width = std::max(1, w);
    g_height = std::max(1, h);
}

} // namespace engine

#pragma once

namespace engine {

/// Size of the game's screen in pixels; (0, 0) is its bottom-left corner. The
/// window backend sets it from the drawable size, tests set it by hand.
struct Screen {
    static int width();
    static int height();
    /// Sizes below 1 pixel are raised to 1.
    static void SetSize(int w, int h);
};

} // namespace engine

/*
 * Draws the HUD's small icons from flat rectangles and ellipses. Each maker creates a square under
 * the given parent, adds its shapes from back to front in fractions of that square, and returns
 * the square's rect. Because positions and sizes are fractions, one set of numbers serves every
 * icon size.
 */
#include "game/scenes/HudIcons.hpp"

#include "engine/ui/Image.hpp"

#include <string>

namespace game::scene {

namespace ui = engine::UiBuilder;
using engine::Color;
using engine::RectSpec;
using engine::Transform;
using engine::Vector2;

namespace {

/// The icon's square; shapes are placed in it in units of its size (0..1, y down from the top).
struct IconArea {
    Transform* square;
    float size;

    /// A rectangle centred at (x, y) of the square, `w` by `h` of its size.
    engine::Image* Box(const std::string& name, float x, float y, float w, float h, Color color) const {
        // Turns the centre into an offset of the top-left corner and flips y, which grows upwards
        // in the UI. For a square of 100, a box at (0.5, 0.5) sized 1.0 by 0.62 lands at (0, -19)
        // and measures 100 by 62.
        engine::Image* image = ui::MakePanel(name, square,
                                             RectSpec::At({0.0f, 1.0f}, {(x - w * 0.5f) * size, -(y - h * 0.5f) * size},
                                                          {w * size, h * size}),
                                             color);
        image->raycastTarget = false;
        return image;
    }

    /// An ellipse centred at (x, y), `w` by `h` of the square's size.
    engine::Image* Disc(const std::string& name, float x, float y, float w, float h, Color color) const {
        engine::Image* image = Box(name, x, y, w, h, color);
        image->ellipse = true;
        return image;
    }
};

// The rect and the stored size come from the same value; if they differed, the shapes would no
// longer fill the square.
IconArea Square(const std::string& name, Transform* parent, Vector2 topLeft, float size) {
    return {ui::MakeRect(name, parent, RectSpec::At({0.0f, 1.0f}, topLeft, {size, size}))->transform(), size};
}

} // namespace

engine::RectTransform* MakeNoteIcon(Transform* parent, Vector2 topLeft, float size) {
    const IconArea c = Square("Cash Icon", parent, topLeft, size);
    c.Box("Paper", 0.5f, 0.5f, 1.0f, 0.62f, {0.2f, 0.55f, 0.25f, 1.0f});
    // Smaller than the paper by 0.14 both ways, which leaves an even green border of 0.07 on each
    // side.
    c.Box("Face", 0.5f, 0.5f, 0.86f, 0.48f, {0.55f, 0.88f, 0.55f, 1.0f});
    c.Disc("Seal", 0.5f, 0.5f, 0.3f, 0.3f, {0.2f, 0.55f, 0.25f, 1.0f});
    return c.square->gameObject()->GetComponent<engine::RectTransform>();
}

engine::RectTransform* MakeBulbIcon(Transform* parent, Vector2 topLeft, float size) {
    const IconArea c = Square("Light Icon", parent, topLeft, size);
    c.Disc("Glow", 0.5f, 0.38f, 0.72f, 0.72f, {1.0f, 0.9f, 0.4f, 0.35f});
    c.Disc("Glass", 0.5f, 0.38f, 0.52f, 0.52f, {1.0f, 0.88f, 0.3f, 1.0f});
    // Starts at 0.62, just above the glass's lower edge at 0.64, so the two shapes in the same
    // yellow join without a gap.
    c.Box("Neck", 0.5f, 0.68f, 0.24f, 0.12f, {1.0f, 0.88f, 0.3f, 1.0f});
    c.Box("Screw", 0.5f, 0.8f, 0.26f, 0.14f, {0.7f, 0.72f, 0.76f, 1.0f});
    c.Box("Tip", 0.5f, 0.9f, 0.12f, 0.06f, {0.45f, 0.47f, 0.5f, 1.0f});
    return c.square->gameObject()->GetComponent<engine::RectTransform>();
}

engine::RectTransform* MakeRocketIcon(Transform* parent, Vector2 topLeft, float size) {
    const IconArea c = Square("Boosters Icon", parent, topLeft, size);
    const Color hull{0.6f, 0.8f, 1.0f, 1.0f};
    const Color fin{0.25f, 0.45f, 0.85f, 1.0f};
    // Flame and fins come before the hull so that it covers the fins' inner edges: the left fin
    // reaches 0.40 while the hull begins at 0.36.
    c.Box("Flame", 0.5f, 0.9f, 0.16f, 0.16f, {1.0f, 0.55f, 0.2f, 1.0f});
    c.Box("Left Fin", 0.33f, 0.72f, 0.14f, 0.24f, fin);
    c.Box("Right Fin", 0.67f, 0.72f, 0.14f, 0.24f, fin);
    c.Box("Hull", 0.5f, 0.52f, 0.28f, 0.52f, hull);
    // Centred on the hull's top edge (0.52 - 0.26 = 0.26) and equally wide, so its upper half
    // rounds off the rocket.
    c.Disc("Nose", 0.5f, 0.26f, 0.28f, 0.3f, hull);
    c.Disc("Window", 0.5f, 0.46f, 0.14f, 0.14f, {0.15f, 0.25f, 0.45f, 1.0f});
    return c.square->gameObject()->GetComponent<engine::RectTransform>();
}

} // namespace game::scene

#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Sprite.hpp"

namespace engine {

/// A sprite drawn in the world as a flat picture at its object's transform (signs, posters).
/// Holds only what the game sets; drawing it is the renderer's business.
class SpriteRenderer : public Component {
public:
    Ref<Sprite> sprite; ///< null draws nothing
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    FIELDS(sprite, color)
};

} // namespace engine

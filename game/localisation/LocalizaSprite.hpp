#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/core/SpriteRenderer.hpp"

#include <vector>

namespace game {

/// Swaps the world picture (sprite renderer) on its object by the saved language index, each
/// time the component is enabled; a language change reaches it at its next enable.
class LocalizaSprite : public engine::Component {
public:
    std::vector<engine::Ref<engine::Sprite>> sprites; ///< one per language index: English, Arabic, Portuguese
    engine::Ref<engine::SpriteRenderer> myImg;        ///< looked up on the same object at each SetImage
    FIELDS(sprites, myImg)

    void OnEnable() override { SetImage(); }

    /// Shows sprites[saved language index] on the sprite renderer of this object, if it has one.
    void SetImage();
};

} // namespace game

#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/ui/Image.hpp"

#include <vector>

namespace game {

/// Swaps the picture of the UI image on its object by the saved language index.
class ImageLocalisation : public engine::Component {
public:
    std::vector<engine::Ref<engine::Sprite>> sprites; ///< one per language index: English, Arabic, Portuguese
    engine::Ref<engine::Image> myImg;                 ///< looked up on the same object at each SetImage
    FIELDS(sprites, myImg)

    void OnEnable() override { SetImage(); }

    /// Shows sprites[saved language index] on the image of this object, if it has one.
    void SetImage();
};

} // namespace game

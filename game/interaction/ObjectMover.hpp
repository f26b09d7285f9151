#pragma once

#include "game/core/Singleton.hpp"

#include <vector>

namespace engine {
class Button;
}

namespace game {

/// Picks up, moves and sets down furniture. Only what the store's selling uses so far.
class ObjectMover : public Singleton<ObjectMover> {
public:
    engine::Ref<engine::Button> rotateLeftButton;  ///< visible exactly while an object is held
    engine::Ref<engine::Button> rotateRightButton; ///< visible exactly while an object is held
    std::vector<engine::Ref<engine::GameObject>> movableObjects; ///< every movable object

    FIELDS(rotateLeftButton, rotateRightButton, movableObjects)
};

} // namespace game

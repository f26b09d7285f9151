#pragma once

#include "engine/core/GameObject.hpp"

#include <vector>

namespace game {

class ShelfHandler;

/// A shelf unit: where a customer shopping here stands, and its shelves. No behaviour.
class ShelfParentHandler : public engine::Component {
public:
    engine::Ref<engine::Transform> point; ///< where a shopping customer stands
    std::vector<engine::Ref<ShelfHandler>> shelfHandlers;

    FIELDS(point, shelfHandlers)
};

} // namespace game

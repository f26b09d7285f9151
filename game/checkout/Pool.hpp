#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Object.hpp"

#include <cstdint>
#include <string>

namespace engine {
class GameObject;
}

namespace game {

/// Definition of one note or coin pool.
struct Pool {
    std::string tag;
    engine::Ref<engine::GameObject> templateObject; ///< one note or coin
    std::int32_t size = 0;                          ///< number of copies

    FIELDS(tag, templateObject, size)
};

} // namespace game

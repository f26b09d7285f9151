#pragma once

#include "engine/core/Object.hpp"
#include "game/frontend/Sounds.hpp"

#include <vector>

namespace game {

/// The sound table asset. Several entries may carry the same name; the last one wins.
class SoundData : public engine::Object {
public:
    bool SetName = false; ///< editing aid only
    std::vector<Sounds> sounds;

    FIELDS(SetName, sounds)
};

} // namespace game

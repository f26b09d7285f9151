#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Object.hpp"
#include "game/frontend/SoundName.hpp"

#include <string>

namespace engine {
class AudioClip;
}

namespace game {

/// One entry of the sound table.
struct Sounds {
    std::string name; ///< label of soundName for editing; not used when playing
    SoundName soundName = SoundName::None;
    engine::Ref<engine::AudioClip> clip;
    bool loop = false;

    FIELDS(name, soundName, clip, loop)
};

} // namespace game

#pragma once

#include "engine/core/Object.hpp"
#include "game/frontend/Sounds.hpp"

#include <memory>
#include <vector>

namespace engine {
struct ClipSet;
}

namespace game {

/// The sound table asset. Several entries may carry the same name; the last one wins.
class SoundData : public engine::Object {
public:
    bool SetName = false; ///< editing aid only
    std::vector<Sounds> sounds;

    FIELDS(SetName, sounds)

    /// The game's table over the generated clips (engine::Synth::BuildGameClips): one entry per
    /// sound except None, only the music looping. The clips stay owned by `clips`.
    static std::unique_ptr<SoundData> FromGameClips(const engine::ClipSet& clips);
};

/// The enumeration value's name ("Placing"); "None" for values outside it.
const char* SoundNameText(SoundName name);

} // namespace game

#pragma once

namespace game {

/// Names of the saved volume settings; each constant's value equals its name.
struct SharedPrefs {
    static constexpr const char* MusicLevel = "MusicLevel";
    static constexpr const char* SoundLevel = "SoundLevel";
};

} // namespace game

#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// The day cycle. Only what the store's selling needs so far: the day-over flag.
class LightingManager : public engine::Component {
public:
    bool CanStart = false; ///< the day is over: clock stopped, the next-day button may be offered

    FIELDS(CanStart)

    /// The scene's instance, registered when it is created; null when there is none.
    static LightingManager* Instance();

    /// Registers this as Instance().
    void Awake() override;
};

} // namespace game

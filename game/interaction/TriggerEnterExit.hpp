#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"

#include <string>

namespace game {

/// A trigger volume that invokes scene events for colliders with given tags.
class TriggerEnterExit : public engine::Component {
public:
    engine::Event<> TriggerEnterEvent;
    engine::Event<> TriggerExitEvent;
    std::string EnterTag; ///< tag of objects whose entry counts
    std::string ExitTag;  ///< tag of objects whose exit counts

    FIELDS(TriggerEnterEvent, TriggerExitEvent, EnterTag, ExitTag)

    /// Invokes TriggerEnterEvent when `other`'s object has EnterTag.
    void OnTriggerEnter(engine::Collider* other) override;
    /// Invokes TriggerExitEvent when `other`'s object has ExitTag.
    void OnTriggerExit(engine::Collider* other) override;
};

} // namespace game

#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {

class RectTransform;

/// Base of the drawable widgets: a colour and whether it catches pointer rays. A graphic
/// lays out by the RectTransform on its object.
class Graphic : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Catches pointer rays (blocks what lies beneath and delivers to its handler). The colour's
    /// alpha does not matter: a transparent graphic still catches rays.
    bool raycastTarget = true;

    /// The RectTransform on the same object (null if it has none).
    RectTransform* rectTransform() const;
};

} // namespace engine

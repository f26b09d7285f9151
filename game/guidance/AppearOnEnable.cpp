#include "game/guidance/AppearOnEnable.hpp"

#include "engine/tween/Tween.hpp"

namespace game {

void AppearOnEnable::OnEnable() {
    engine::Transform* t = transform();
    engine::Tween::Kill(t);
    t->SetLocalScale(engine::Vector3(fromScale));
    engine::Tween::Scale(t, 1.0f, seconds).SetEase(engine::Ease::OutBack);
}

void AppearOnEnable::OnDisable() {
    if (IsDestroyed()) return; // its tween goes with it
    engine::Tween::Kill(transform());
    transform()->SetLocalScale(engine::Vector3(1.0f));
}

} // namespace game

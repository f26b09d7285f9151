/*
 * Shapes whatever text the label holds when the wait begun in Start is over; an object without a
 * label is left alone.
 */
#include "game/localisation/SimpleRTLText.hpp"

#include "engine/platform/ArabicShaper.hpp"
#include "engine/ui/Text.hpp"

namespace game {

void SimpleRTLText::Start() { StartCoroutine(ShapeLater()); }

engine::Task SimpleRTLText::ShapeLater() {
    co_await engine::WaitForSeconds{0.1f};
    if (auto* label = GetComponent<engine::Text>()) label->text = engine::ArabicShaper::Shape(label->text);
}

} // namespace game

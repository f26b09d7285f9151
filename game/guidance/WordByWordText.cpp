#include "game/guidance/WordByWordText.hpp"

#include "engine/core/Utf8.hpp"
#include "engine/ui/Text.hpp"

namespace game {

namespace {
engine::Ref<WordByWordText> instance; // empties by itself when the animator is destroyed
}

WordByWordText* WordByWordText::Instance() { return instance.get(); }

void WordByWordText::Awake() { instance = this; }

void WordByWordText::StartTextAnim() {
    // Two reveals at once would interleave their letters on the one label.
    if (reveal_.running()) StopCoroutine(reveal_);
    if (!gameObject()->activeInHierarchy()) {
        if (engine::Text* text = uiText.get()) text->text = fullText;
        return;
    }
    reveal_ = StartCoroutine(Reveal(fullText));
}

engine::Task WordByWordText::Reveal(std::string text) {
    if (StartingDelay > 0.0f) co_await engine::WaitForSeconds{StartingDelay};
    if (engine::Text* label = uiText.get()) label->text.clear();
    // Whole code points: a UTF-8 label cut inside a letter would show a broken glyph.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t begin = pos;
        char32_t code = 0;
        engine::utf8::Decode(text, pos, code);
        if (engine::Text* label = uiText.get()) label->text.append(text, begin, pos - begin);
        co_await engine::WaitForSeconds{letterDelay};
    }
}

} // namespace game

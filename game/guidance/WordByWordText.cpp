#include "game/guidance/WordByWordText.hpp"

#include "engine/core/Utf8.hpp"
#include "engine/ui/Text.hpp"

#include <vector>

namespace game {

namespace {
engine::Ref<WordByWordText> instance; // empties by itself when the animator is destroyed

// Arabic letters and digits, plain or in their presentation forms.
bool IsArabic(char32_t code) {
    return (code >= 0x0600 && code <= 0x06FF) || (code >= 0xFB50 && code <= 0xFDFF) || (code >= 0xFE70 && code <= 0xFEFF);
}
} // namespace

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
    std::vector<std::size_t> ends;
    bool arabic = false;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        if (engine::utf8::Decode(text, pos, code)) arabic = arabic || IsArabic(code);
        ends.push_back(pos);
    }
    // Shaped Arabic is stored in display order, so its first letter is the rightmost one: the
    // reveal grows from the right end.
    const bool fromRight = arabic;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (engine::Text* label = uiText.get()) {
            if (fromRight) {
                const std::size_t from = i + 1 < ends.size() ? ends[ends.size() - 2 - i] : 0;
                label->text = text.substr(from);
            } else {
                label->text.assign(text, 0, ends[i]);
            }
        }
        co_await engine::WaitForSeconds{letterDelay};
    }
}

} // namespace game

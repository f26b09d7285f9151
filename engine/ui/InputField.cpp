#include "engine/ui/InputField.hpp"

#include "engine/core/Engine.hpp"
#include "engine/ui/EventSystem.hpp"

namespace engine {

namespace {

// UTF-8 bytes after the first of a code point have the form 10xxxxxx.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

} // namespace

std::size_t InputField::CodePointCount(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if (!IsContinuation(c)) ++n;
    return n;
}

std::string_view InputField::TruncateCodePoints(std::string_view utf8, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (IsContinuation(utf8[i])) continue;
        // Cuts where the next code point starts, so no multi-byte sequence is split.
        if (seen == count) return utf8.substr(0, i);
        ++seen;
    }
    return utf8;
}

void InputField::Assign(std::string text, bool notify) {
    if (characterLimit > 0) text = std::string(TruncateCodePoints(text, static_cast<std::size_t>(characterLimit)));
    // Compared after the cut: with a limit of 3, appending "d" to "abc" gives "abc" again and
    // raises nothing.
    const bool changed = text != text_;
    text_ = std::move(text);
    UpdateLabel();
    if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string text) { Assign(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

void InputField::AppendText(std::string_view utf8) {
    if (utf8.empty()) return;
    std::string text = text_;
    text.append(utf8);
    SetText(std::move(text));
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Steps back over continuation bytes to the lead byte: "aé" has 3 bytes, end goes from 2 to 1,
    // and "a" remains.
    std::size_t end = text_.size() - 1;
    while (end > 0 && IsContinuation(text_[end])) --end;
    SetText(text_.substr(0, end));
}

bool InputField::isFocused() const {
    Engine* engine = Engine::Current();
    EventSystem* events = engine ? engine->FindService<EventSystem>() : nullptr;
    return events && events->focusedInputField() == this;
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (Engine* engine = Engine::Current()) engine->GetService<EventSystem>().Focus(this);
}

void InputField::DeactivateInputField() {
    if (isFocused()) Engine::Current()->GetService<EventSystem>().Focus(nullptr);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::UpdateLabel() {
    if (Text* label = textComponent.get()) label->text = shownAs ? shownAs(text_) : text_;
    if (Graphic* hint = placeholder.get())
        if (hint->gameObject()->activeSelf() != text_.empty()) hint->gameObject()->SetActive(text_.empty());
}

} // namespace engine

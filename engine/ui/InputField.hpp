#pragma once

#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

#include <string>
#include <string_view>

namespace engine {

/// A one-line text entry. A click focuses it (the event system then feeds typed text and
/// tells the window backend to start text input); pressing elsewhere, Enter, deactivating it
/// or disabling its object ends the edit and raises onEndEdit with the text.
class InputField : public Selectable {
public:
    /// Most characters (Unicode code points) the text may hold; 0 for no limit.
    int characterLimit = 0;
    Ref<Text> textComponent; ///< shows the text
    Ref<Graphic> placeholder; ///< shown (its object active) while the text is empty
    /// How the label shows the typed text, when it is not as typed: a script drawn in another
    /// order than it is typed in gets its display form here. `text()` stays as typed.
    std::string (*shownAs)(std::string_view typed) = nullptr;
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    FIELDS(interactable, transition, colors, targetGraphic, characterLimit, textComponent, placeholder,
           onValueChanged, onEndEdit, text_)

    const std::string& text() const { return text_; }
    /// Sets the text (cut to the character limit); raises onValueChanged when it changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    bool isFocused() const;
    /// Gives this field the focus (as a click does).
    void ActivateInputField();
    /// Ends editing if this field has the focus (raises onEndEdit).
    void DeactivateInputField();

    /// Appends typed text, as far as the character limit allows.
    void AppendText(std::string_view utf8);
    /// Deletes the last character.
    void Backspace();

    void Start() override { UpdateLabel(); }
    void OnDisable() override;
    void OnPointerClick(PointerEventData& eventData) override;
    bool ReceivesDrag() const override { return false; }

    /// Number of code points in UTF-8 text.
    static std::size_t CodePointCount(std::string_view utf8);
    /// The first `count` code points of UTF-8 text.
    static std::string_view TruncateCodePoints(std::string_view utf8, std::size_t count);

private:
    void Assign(std::string text, bool notify);
    void UpdateLabel();

    std::string text_;
};

} // namespace engine

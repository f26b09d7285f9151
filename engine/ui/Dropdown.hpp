#pragma once

#include "engine/core/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"

#include <string>
#include <vector>

namespace engine {

/// One choice of a dropdown.
struct DropdownOption {
    std::string text;
    Ref<Sprite> image;
    FIELDS(text, image)
};

/// A choice among options. The caption shows the chosen option; a click opens the list on top
/// of every canvas, and picking an item sets the value (raising onValueChanged when it changes)
/// and closes the list; a click beside the list closes it.
class Dropdown : public Selectable {
public:
    std::vector<DropdownOption> options;
    Ref<Text> captionText;   ///< shows the chosen option's text
    Ref<Image> captionImage; ///< shows the chosen option's image (optional)
    float itemHeight = 0.0f; ///< canvas units per list item; 0: the dropdown's own height
    Event<int> onValueChanged;
    FIELDS(interactable, transition, colors, targetGraphic, options, captionText, captionImage, itemHeight,
           onValueChanged, value_)

    int value() const { return value_; }
    /// Sets the chosen index (kept within the options); refreshes the caption and raises
    /// onValueChanged when it changes.
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }
    /// Writes the chosen option into the caption.
    void RefreshShownValue();
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();

    /// Opens the list (nothing when not interactable or already open).
    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    /// The open list's root object (a canvas of its own), or null.
    GameObject* listObject() const { return list_.get(); }
    /// Picks an item of the open list, as a tap on it does.
    void SelectItem(int index);

    void OnPointerClick(PointerEventData& eventData) override;
    bool ReceivesDrag() const override { return false; }
    void OnDisable() override;

private:
    void Set(int index, bool notify);

    int value_ = 0;
    Ref<GameObject> list_;
};

} // namespace engine

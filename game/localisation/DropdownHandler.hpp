#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/ui/Dropdown.hpp"

namespace game {

/// A language dropdown: its options are the languages in index order (set in the scene), and
/// the scene wires its value-changed event to OnDropdownValueChanged.
class DropdownHandler : public engine::Component {
public:
    engine::Ref<engine::Dropdown> dropdown; ///< the dropdown on the same object, taken at start
    FIELDS(dropdown)

    void Start() override;

    /// Shows option `value` (raising the dropdown's change event) and shapes the caption 0.1 s
    /// later; a value outside the options logs a warning and changes nothing.
    void SetDropdownValue(int value);
    /// Shapes the caption's Arabic text for display.
    void SetFixer();
    /// Saves `index` as the language and shows every text in it.
    void OnDropdownValueChanged(int index);
};

} // namespace game

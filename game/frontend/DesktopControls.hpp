#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Image.hpp"

#include <string_view>
#include <vector>

namespace engine {
class Button;
class CanvasGroup;
} // namespace engine

namespace game {

/// Keyboard and mouse on a desktop, and what the screen shows for them.
///
/// Each frame: E, or the left mouse button going down off the UI, presses the hand button;
/// Q presses the drop-box button and X the dispose-box button; Esc closes the topmost open panel
/// of `panels` (the one drawn over the others) with its button of `closeButtons`, and only when
/// none is open presses the pause button. A panel without a close button takes Esc and stays. A button
/// is pressed only while the player could tap it (shown, interactable, not under a hidden
/// group). Nothing acts while a text field has the keyboard or the loading screen is up.
/// The touch-only groups (the stick, the drag hints) are shown only once the screen takes
/// touches; the desktop-only objects (crosshair, key labels) only until then.
///
/// Looking without holding a button (the saved setting MouseLookKey, switched by
/// `mouseLookToggle`): a click into the world takes the pointer (held and hidden: mouse motion
/// turns the view, the left button uses what the crosshair is on) and does nothing else; Esc gives
/// it back and does nothing else. While a panel of `panels` is open or the player cannot turn
/// (at the counter, filling a shelf) the pointer is free to click; afterwards it is taken again.
class DesktopControls : public engine::Component {
public:
    static constexpr std::string_view MouseLookKey = "MouseLookWithoutButton";
    static constexpr engine::Key UseKey = engine::Key::E;
    static constexpr engine::Key DropKey = engine::Key::Q;
    static constexpr engine::Key DisposeKey = engine::Key::X;
    static constexpr engine::Key BackKey = engine::Key::Escape;

    engine::Ref<engine::Button> hand;
    engine::Ref<engine::Button> dropBox;
    engine::Ref<engine::Button> disposeBox;
    engine::Ref<engine::Button> pause;
    std::vector<engine::Ref<engine::GameObject>> panels;  ///< closed by Esc, the topmost open one first
    std::vector<engine::Ref<engine::Button>> closeButtons; ///< each panel's close button, same order; may be empty
    std::vector<engine::Ref<engine::CanvasGroup>> touchOnly;
    std::vector<engine::Ref<engine::GameObject>> desktopOnly;
    engine::Ref<engine::FirstPersonController> player; ///< whose view a taken pointer turns
    engine::Ref<engine::Button> mouseLookToggle;       ///< switches MouseLookKey (optional)
    engine::Ref<engine::Image> mouseLookToggleImage;   ///< shows it on or off

    FIELDS(hand, dropBox, disposeBox, pause, panels, closeButtons, touchOnly, desktopOnly, player, mouseLookToggle,
           mouseLookToggleImage)

    /// Clicks `button` as a tap would, if a tap could reach it now; false when it could not.
    static bool Press(engine::Button* button);
    /// The open panel of `panels` drawn over every other open one (shown, not faded out); -1 when
    /// none is open.
    int TopmostOpenPanel() const;
    /// The setting is on and a click into the world has taken the pointer (it may be free for
    /// a panel just now).
    bool pointerTaken() const { return taken_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void ShowForDevice();
    bool Back();
    void ShowMouseLookSetting();
    /// The pointer may be held now: nothing open to click, the view free to turn.
    bool CanHoldPointer() const;
    /// Locks or frees the cursor for the taken pointer; frees only a lock of its own.
    void HoldPointer(bool hold);

    bool taken_ = false;   ///< a click took the pointer and Esc has not given it back
    bool holding_ = false; ///< this component locked the cursor
};

} // namespace game

#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/platform/SaneRange.hpp"

#include <string_view>

namespace engine {

class Camera;
class Joystick;
class TouchLookArea;

/// The player's first-person body: walks a CharacterController on the same object and turns
/// the view, yaw on this object and pitch on the camera below it.
///
/// Movement (each fixed step while `canMove`): the on-screen joystick plus W/A/S/D and the
/// arrow keys, at most length 1, times `moveSpeed` along the body's flat forward and right;
/// gravity pulls the body down and grounding resets the fall. While `canMove` is off nothing
/// moves the body, gravity included, so a locked player stays where a panel or animation put it.
/// Look (each frame while `canRotate`): drags on the touch look area, and mouse motion while
/// the right mouse button is held after going down off the UI, or always while the cursor is
/// locked (Input::SetCursorLocked). Holding the button to look locks the cursor itself (relative
/// motion, the pointer hidden) until the button goes up or the view stops turning, and unlocks
/// only a lock of its own. Pixels times the axis's sensitivity times the stored
/// "MouseSensitivity" (default 1, read every frame) give degrees; pitch stays within
/// [minPitch, maxPitch]. Look input that arrives while `canRotate` is off is dropped.
///
/// Saved-state hooks: the first fixed step that moves with non-zero input stores
/// "MovingTutorial" = 1 and hides `moveHint` 2 seconds later; the first frame whose look input
/// actually turns the view (a frame without any does not count) stores "RotatingTutorial" = 1 and hides `turnHint` 2 seconds later. When a key
/// already holds 1 at start, its hint is hidden at once.
class FirstPersonController : public Component {
public:
    static constexpr std::string_view MovingTutorialKey = "MovingTutorial";
    static constexpr std::string_view RotatingTutorialKey = "RotatingTutorial";
    static constexpr std::string_view MouseSensitivityKey = "MouseSensitivity";
    /// Factors of "MouseSensitivity" the look accepts; another stored value looks at 1.
    static constexpr SaneRange<float> MouseSensitivityRange{0.0f, 10.0f};
    static constexpr float HintHideDelaySec = 2.0f;

    bool canMove = true;
    bool canRotate = true;
    float moveSpeed = 3.0f;           ///< metres per second at full input
    float gravity = -9.81f;           ///< metres per second squared (negative pulls down)
    float sensitivityX = 0.15f;       ///< degrees of yaw per pixel of horizontal look input
    float sensitivityY = 0.15f;       ///< degrees of pitch per pixel of vertical look input
    float minPitch = -80.0f;          ///< degrees; negative looks up
    float maxPitch = 80.0f;           ///< degrees; positive looks down
    Ref<Camera> playerCamera;         ///< pitched; the first camera below when unset
    Ref<Joystick> joystick;           ///< on-screen stick (optional)
    Ref<TouchLookArea> lookArea;      ///< on-screen look region (optional)
    Ref<GameObject> moveHint;         ///< hidden once the player has moved (optional)
    Ref<GameObject> turnHint;         ///< hidden once the player has turned the view (optional)
    FIELDS(canMove, canRotate, moveSpeed, gravity, sensitivityX, sensitivityY, minPitch, maxPitch, playerCamera,
           joystick, lookArea, moveHint, turnHint)

    /// The camera pitched by this controller (null when there is none).
    Camera* camera() const;
    /// Heading in degrees about +Y (0 faces +Z).
    float yaw() const;
    /// Camera pitch in degrees, in (-180, 180].
    float pitch() const;
    /// The movement input of the last fixed step (x right, y forward).
    Vector2 moveInput() const { return moveInput_; }
    /// Joystick and keyboard input now, length at most 1.
    Vector2 ReadMoveInput() const;
    /// Degrees of (yaw, pitch) per pixel of look input, "MouseSensitivity" included.
    Vector2 LookDegreesPerPixel() const;
    /// The right button is looking and holds the cursor locked for it.
    bool holdsPointer() const { return holdsPointer_; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDisable() override;

private:
    Vector2 ReadLookInput();
    void HideLater(const Ref<GameObject>& hint);

    Vector2 moveInput_{0.0f};
    float verticalSpeed_ = 0.0f; ///< metres per second, negative falling
    bool mouseLooking_ = false;
    bool holdsPointer_ = false; ///< this controller locked the cursor for a held right button
};

} // namespace engine

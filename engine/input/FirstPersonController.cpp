#include "engine/input/FirstPersonController.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/EventSystem.hpp"

#include <algorithm>

namespace engine {

namespace {

/// An angle in degrees brought into (-180, 180].
float Signed(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees <= -180.0f) degrees += 360.0f;
    // 350 comes out as -10, so a slightly raised view can be compared with a negative minPitch.
    return degrees;
}

// Opposite keys cancel to 0, and holding both keys of one direction still counts as 1.
float KeyAxis(Key positive, Key positiveAlt, Key negative, Key negativeAlt) {
    float axis = 0.0f;
    if (Input::GetKey(positive) || Input::GetKey(positiveAlt)) axis += 1.0f;
    if (Input::GetKey(negative) || Input::GetKey(negativeAlt)) axis -= 1.0f;
    return axis;
}

} // namespace

Camera* FirstPersonController::camera() const { return playerCamera.get(); }

float FirstPersonController::yaw() const { return Signed(math::EulerAngles(transform()->localRotation()).y); }

float FirstPersonController::pitch() const {
    const Camera* cam = camera();
    // With the camera on this very object, or with none, pitch and yaw share one rotation.
    if (!cam || cam->transform() == transform()) return Signed(math::EulerAngles(transform()->localRotation()).x);
    return Signed(math::EulerAngles(cam->transform()->localRotation()).x);
}

Vector2 FirstPersonController::ReadMoveInput() const {
    Vector2 input{KeyAxis(Key::D, Key::RightArrow, Key::A, Key::LeftArrow),
                  KeyAxis(Key::W, Key::UpArrow, Key::S, Key::DownArrow)};
    if (const Joystick* stick = joystick.get(); stick && stick->isActiveAndEnabled()) input += stick->value();
    const float length = glm::length(input);
    // Only longer input is shortened: W and D together give (1, 1), scaled to about (0.71, 0.71),
    // while a half-pushed stick keeps its slower pace.
    return length > 1.0f ? input / length : input;
}

Vector2 FirstPersonController::LookDegreesPerPixel() const {
    const float factor = MouseSensitivityRange.Read(MouseSensitivityKey, 1.0f);
    return {sensitivityX * factor, sensitivityY * factor};
}

void FirstPersonController::Awake() {
    // The static Input reads only look the service up and stay idle while it is absent, so it is
    // requested here before the first read.
    if (Engine* engine = Engine::Current()) engine->GetService<InputSystem>();
    if (!playerCamera) playerCamera = GetComponentInChildren<Camera>(true);
}

void FirstPersonController::Start() {
    if (Prefs::GetInt(MovingTutorialKey, 0) == 1)
        if (GameObject* hint = moveHint.get()) hint->SetActive(false);
    if (Prefs::GetInt(RotatingTutorialKey, 0) == 1)
        if (GameObject* hint = turnHint.get()) hint->SetActive(false);
}

void FirstPersonController::FixedUpdate() {
    if (!canMove) {
        moveInput_ = Vector2{0.0f};
        // Forgets the fall as well, so gravity starts from rest once movement is allowed again.
        verticalSpeed_ = 0.0f;
        return;
    }
    moveInput_ = ReadMoveInput();
    const float dt = Time::fixedDeltaTime();

    Vector3 forward = transform()->forward();
    forward.y = 0.0f;
    // Flattening and normalizing keep the walking speed independent of pitch. A body facing
    // straight up or down has no flat heading to normalize, so the world's forward stands in.
    forward = glm::length(forward) > 1e-5f ? glm::normalize(forward) : math::Forward;
    // Forward turned a quarter about +Y: (0, 0, 1) gives (1, 0, 0).
    const Vector3 right{forward.z, 0.0f, -forward.x};
    Vector3 motion = (right * moveInput_.x + forward * moveInput_.y) * (moveSpeed * dt);

    CharacterController* body = GetComponent<CharacterController>();
    if (body && body->enabled()) {
        // Keep a small downward push while grounded so the body follows the floor down slopes and steps.
        if (body->isGrounded() && verticalSpeed_ < 0.0f) verticalSpeed_ = -1.0f;
        // Speed changes before position: from rest with a 0.02 s step it becomes about -0.196 and
        // the body drops about 0.004 in that step.
        verticalSpeed_ += gravity * dt;
        motion.y += verticalSpeed_ * dt;
        body->Move(motion);
        // Checked again after the move, because landing is known only now; the speed of a long
        // fall must not last into the next step.
        if (body->isGrounded() && verticalSpeed_ < -1.0f) verticalSpeed_ = -1.0f;
    } else {
        // Without an enabled CharacterController there is no gravity, only the flat motion.
        transform()->Translate(motion);
    }

    if (moveInput_ != Vector2{0.0f} && Prefs::GetInt(MovingTutorialKey, 0) != 1) {
        Prefs::SetInt(MovingTutorialKey, 1);
        HideLater(moveHint);
    }
}

Vector2 FirstPersonController::ReadLookInput() {
    Vector2 look{0.0f};
    if (TouchLookArea* area = lookArea.get()) look += area->ConsumeDelta();
    if (Input::cursorLocked() && !holdsPointer_) {
        // Captured by someone else (the desktop's click-to-look): every motion turns the view.
        mouseLooking_ = false;
        look += Input::mouseDelta();
        return look;
    }
    if (Input::GetMouseButtonDown(1)) {
        // Mouse look starts anywhere but on a widget; the touch look area counts as empty screen.
        Engine* engine = Engine::Current();
        mouseLooking_ = !engine || !engine->GetService<EventSystem>().TakesPressAt(Input::mousePosition());
    }
    if (!Input::GetMouseButton(1)) mouseLooking_ = false;
    // Only motion made with the button down turns the view: a move queued before the press
    // in the same frame is no drag. The release's frame still counts what came before it.
    if (mouseLooking_ || holdsPointer_) look += Input::mouseDragDelta(1);
    // While the button looks, the pointer is held and hidden, so a turn never stops at the
    // screen's edge; let go, it shows again where it was.
    const bool hold = mouseLooking_ && canRotate;
    if (hold && !Input::cursorLocked()) Input::SetCursorLocked(true);
    if (!hold && holdsPointer_) Input::SetCursorLocked(false);
    holdsPointer_ = hold;
    return look;
}

void FirstPersonController::Update() {
    const Vector2 look = ReadLookInput(); // taken even when locked, so nothing piles up
    if (!canRotate || look == Vector2{0.0f}) return;
    const Vector2 degreesPerPixel = LookDegreesPerPixel();
    const float yawDelta = look.x * degreesPerPixel.x;
    const float oldPitch = pitch();
    // Upward motion lowers the pitch, since negative looks up. At 0.15 degrees per pixel, 100
    // pixels up from -70 would reach -85 and stops at a limit of -80. std::clamp needs minPitch <=
    // maxPitch.
    const float newPitch = std::clamp(oldPitch - look.y * degreesPerPixel.y, minPitch, maxPitch);
    // Input that changes neither angle must not count as the first turn for the tutorial below.
    if (yawDelta == 0.0f && newPitch == oldPitch) return;

    Camera* cam = camera();
    const float newYaw = yaw() + yawDelta;
    if (!cam || cam->transform() == transform()) {
        transform()->SetLocalRotation(math::Euler(newPitch, newYaw, 0.0f));
    } else {
        // The body takes yaw alone and stays upright; pitch goes to the camera.
        transform()->SetLocalRotation(math::Euler(0.0f, newYaw, 0.0f));
        cam->transform()->SetLocalRotation(math::Euler(newPitch, 0.0f, 0.0f));
    }

    if (Prefs::GetInt(RotatingTutorialKey, 0) != 1) {
        Prefs::SetInt(RotatingTutorialKey, 1);
        HideLater(turnHint);
    }
}

void FirstPersonController::OnDisable() {
    moveInput_ = Vector2{0.0f};
    verticalSpeed_ = 0.0f;
    mouseLooking_ = false;
    if (holdsPointer_) Input::SetCursorLocked(false);
    holdsPointer_ = false;
}

// The action keeps its own copy of the Ref and resolves it only when the delay is over; an unset
// hint does nothing.
void FirstPersonController::HideLater(const Ref<GameObject>& hint) {
    InvokeAction(
        [hint] {
            if (GameObject* object = hint.get()) object->SetActive(false);
        },
        HintHideDelaySec);
}

} // namespace engine

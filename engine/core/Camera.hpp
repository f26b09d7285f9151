#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

#include <cstdint>
#include <vector>

namespace engine {

/// A half-line: origin plus a unit direction.
struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    /// `direction` is normalised (a zero direction stays +Z).
    Ray(const Vector3& o, const Vector3& d);
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A perspective view from its object's position along its forward (+Z) axis.
/// Camera space follows the usual GPU convention (looking down -Z), so
/// projectionMatrix() * worldToCameraMatrix() maps world points to clip space.
class Camera : public Component {
public:
    enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

    float fieldOfView = 60.0f;          ///< vertical, degrees
    float nearClipPlane = 0.1f;         ///< metres
    float farClipPlane = 1000.0f;       ///< metres
    float depth = 0.0f;                 ///< draw order: higher draws later (on top)
    std::uint32_t cullingMask = 0xFFFFFFFFu; ///< layers it draws
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    FIELDS(fieldOfView, nearClipPlane, farClipPlane, depth, cullingMask, clearFlags, backgroundColor)

    /// The enabled camera whose object is tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* main();
    /// Every enabled camera on an active object, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    /// Screen width over height.
    float aspect() const;
    /// A ray from the near plane through a screen pixel ((0, 0) is bottom-left).
    Ray ScreenPointToRay(Vector2 pixel) const;
    Ray ScreenPointToRay(Vector3 pixel) const { return ScreenPointToRay(Vector2(pixel.x, pixel.y)); }
    /// Pixel position of a world point; z is its depth in metres along the view (negative behind the camera).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// Perspective projection for the current screen aspect (GPU clip space, -Z forward).
    Matrix4 projectionMatrix() const;
    /// World to camera space (position and rotation only; camera looks down -Z).
    Matrix4 worldToCameraMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine

#pragma once

// Math types come from GLM. Conventions: Y is up, +Z is forward, +X is right;
// angles in the API are degrees; Euler angles apply Z, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;
using Color = glm::vec4;

namespace math {

inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};

/// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
/// Euler angles in degrees, each in [0, 360), of a rotation; inverse of Euler().
Vector3 EulerAngles(const Quaternion& rotation);
/// Rotation that turns +Z to `forward`, keeping `up` as close to up as it can.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
/// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
/// Moves `current` towards `target` by at most `maxDelta`.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
float Clamp01(float value);
/// Linear interpolation, t clamped to [0, 1].
float Lerp(float a, float b, float t);
/// Where `t` lies between a and b, clamped to [0, 1]; 0 when a equals b.
float InverseLerp(float a, float b, float t);
/// Shortest signed difference between two angles in degrees.
float DeltaAngle(float current, float target);

/// a + b, held at the 32-bit limits instead of overflowing.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);
/// `value` truncated toward zero (12.99 gives 12), held at the 32-bit limits; NaN gives 0.
std::int32_t TruncateToInt(float value);

} // namespace math
} // namespace engine

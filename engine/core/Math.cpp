/*
 * Converts between Euler angles, quaternions and directions, and supplies clamped interpolation,
 * angle differences and integer conversions that hold at their limits. The functions keep no
 * state. EulerAngles undoes the Y * X * Z product built by Euler, so a change of order must be
 * made in both.
 */
#include "engine/core/Math.hpp"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quaternion Euler(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, Up) * glm::angleAxis(r.x, Right) * glm::angleAxis(r.z, Forward);
}

namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself; that and near-full turns such
    // as 359.99995 become 0.
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}
} // namespace

Vector3 EulerAngles(const Quaternion& q) {
    // R = Ry * Rx * Rz; read the angles back from the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // With x near 90 or 270, yaw and roll turn about the same axis and only their combination can
    // be read back: (90, 30, 10) returns as (90, 20, 0).
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (glm::length(forward) < 1e-6f) return glm::identity<Quaternion>();
    const Vector3 f = glm::normalize(forward);
    Vector3 r = glm::cross(up, f);
    // Here `up` is zero or parallel to the direction, so another axis stands in; looking straight
    // up needs Forward, as Up would give a zero cross product again.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.99f ? Up : Forward, f);
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the cap at 1 stops rounding from
    // making acos return NaN.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance <= maxDelta || distance < 1e-9f) return target;
    return current + delta / distance * maxDelta;
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float t) { return a == b ? 0.0f : Clamp01((t - a) / (b - a)); }

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::int32_t TruncateToInt(float value) {
    if (std::isnan(value)) return 0;
    // Compared as doubles: INT32_MAX is not a float, and a cast of anything past it is undefined.
    const double whole = std::trunc(static_cast<double>(value));
    if (whole >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (whole <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<std::int32_t>(whole);
}

float DeltaAngle(float current, float target) {
    float delta = std::fmod(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    // From 350 to 10 the raw difference is -340, which becomes 20.
    if (delta < -180.0f) delta += 360.0f;
    return delta;
}

} // namespace engine::math

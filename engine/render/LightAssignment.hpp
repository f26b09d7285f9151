#pragma once

#include "engine/core/Math.hpp"

#include <cstdint>
#include <vector>

namespace engine {

/// The most point lights one mesh is lit by; the mesh programs have a variant for each count.
inline constexpr int kMaxPointLights = 16;

/// A camera's lights: what lights every surface (ambient and sun), and which point lights reach
/// each mesh. A mesh gets only the lamps whose reach touches its bounds, so the fragments of one
/// far from every lamp skip them (the per-fragment light loop is most of a frame's cost).
class LightAssignment {
public:
    struct PointLight {
        Vector4 positionRange; ///< position, and the range in w
        Vector3 color;         ///< times intensity
    };

    /// Takes the scene's lights as they are now, for a camera at `eye`.
    void Gather(const Vector3& eye);

    const Vector3& ambient() const { return ambient_; }
    const Vector3& sunDirection() const { return sunDirection_; }
    const Vector3& sunColor() const { return sunColor_; }
    /// The lit point lights, nearest to the camera first (by the distance to their reach).
    const std::vector<PointLight>& points() const { return points_; }

    /// Which points() reach the box from `lo` to `hi`, at most kMaxPointLights of them, nearest
    /// first, as indices into points().
    void Reaching(Vector3 lo, Vector3 hi, std::vector<std::uint16_t>& indices) const;
    /// The same lights written out as the mesh shader's arrays (room for kMaxPointLights each);
    /// how many.
    int Reaching(Vector3 lo, Vector3 hi, Vector4* positionRanges, Vector3* colors) const;

private:
    Vector3 ambient_{0.0f};
    Vector3 sunDirection_{0.0f, -1.0f, 0.0f};
    Vector3 sunColor_{0.0f};
    std::vector<PointLight> points_;
};

} // namespace engine

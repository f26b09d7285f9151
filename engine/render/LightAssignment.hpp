#pragma once

#include "engine/core/Math.hpp"

#include <cstdint>
#include <vector>

namespace engine {

/// The most point lights one mesh is lit by, per pixel and per corner each; the mesh programs
/// have a variant for each pair of counts.
inline constexpr int kMaxPointLights = 16;

/// The point lights one draw is lit by, as indices into LightAssignment::points(): the first
/// `perPixel` are worked out for every pixel, the rest at the mesh's corners and blended
/// across its triangles (cheap, and exact enough for a light whose falloff is smooth over a
/// triangle).
struct LightPick {
    std::vector<std::uint16_t> indices;
    int perPixel = 0;

    int perCorner() const { return static_cast<int>(indices.size()) - perPixel; }
    bool operator==(const LightPick&) const = default;
};

/// A camera's lights: what lights every surface (ambient and sun), and which point lights reach
/// each mesh and how. A mesh gets only the lamps whose reach touches its bounds, and of those
/// only the strongest few per pixel (the per-pixel light loop is most of a frame's cost); the
/// others per corner where its triangles are small beside the light's distance, so a big
/// surface is lit the same whether it is one draw or split into tiles.
class LightAssignment {
public:
    struct PointLight {
        Vector4 positionRange; ///< position, and the range in w
        Vector3 color;         ///< times intensity
    };

    /// Lights per pixel a draw always may have; more only where a light is too close for its
    /// triangles to blend it from their corners.
    static constexpr int kPerPixel = 2;
    /// A light is blended from the corners while its most light on the mesh times the square of
    /// (the mesh's longest edge over the light's distance) stays under this: the blend's error
    /// grows with both, and at this bound it stays within a few levels of the per-pixel result
    /// (at most 7 of 255 in the store by evening). A lamp three metres over cells 1.4 metres
    /// across is blended; one a metre and a half beside them, or the ceiling it hangs under, is
    /// worked out per pixel.
    static constexpr float kBlendable = 0.25f;
    /// A light whose most light on a mesh is under this (in colour units) is left out: under
    /// half a level of an 8-bit channel.
    static constexpr float kNegligible = 0.002f;

    /// Takes the scene's lights as they are now, for a camera at `eye`.
    void Gather(const Vector3& eye);

    const Vector3& ambient() const { return ambient_; }
    const Vector3& sunDirection() const { return sunDirection_; }
    const Vector3& sunColor() const { return sunColor_; }
    /// The lit point lights, nearest to the camera first (by the distance to their reach).
    const std::vector<PointLight>& points() const { return points_; }

    /// The lights for a mesh within the box from `lo` to `hi` whose triangles' edges are at
    /// most `longestEdge` long (world units): those that reach it with more than a negligible
    /// contribution, strongest first, at most kMaxPointLights per pixel and per corner. A
    /// `facetted` mesh (see Mesh::facetted) takes per pixel only the lights too close to blend:
    /// its corners' normals are its triangles' own, so a blended light differs from the
    /// per-pixel one only by its falloff over a triangle, which the bound keeps small. A curved
    /// mesh keeps its strongest kPerPixel per pixel, as a light blended between corners of
    /// different normals would show its facets.
    void Pick(Vector3 lo, Vector3 hi, float longestEdge, LightPick& pick, bool facetted = false) const;
    /// Every light reaching the box from `lo` to `hi` (at most kMaxPointLights, nearest to the
    /// camera first), written out as the mesh shader's per-pixel arrays; how many. For the
    /// see-through meshes, whose back faces are drawn too.
    int Reaching(Vector3 lo, Vector3 hi, Vector4* positionRanges, Vector3* colors) const;

private:
    Vector3 ambient_{0.0f};
    Vector3 sunDirection_{0.0f, -1.0f, 0.0f};
    Vector3 sunColor_{0.0f};
    std::vector<PointLight> points_;
    mutable std::vector<std::pair<float, std::uint16_t>> ranked_;
};

} // namespace engine

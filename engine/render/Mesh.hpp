#pragma once

#include "engine/core/Math.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// One corner of a triangle: position, normal and texture coordinate in mesh space.
struct Vertex {
    Vector3 position{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    Vector2 uv{0.0f};
};

/// An immutable triangle mesh in CPU memory; the renderer uploads it on first use.
/// Shared between renderers through std::shared_ptr<const Mesh>. The factories build
/// primitives centred on the origin and cache them by their parameters, so a thousand
/// products of one kind share one mesh.
class Mesh {
public:
    Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    /// Three indices per triangle (a, b, c), wound so that (b - a) x (c - a) points outward;
    /// triangles with two corners at one place are left out.
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    std::size_t triangleCount() const { return indices_.size() / 3; }
    /// Mesh-space bounding box.
    Vector3 boundsMin() const { return min_; }
    Vector3 boundsMax() const { return max_; }
    Vector3 boundsCenter() const { return (min_ + max_) * 0.5f; }
    /// The longest edge of its triangles (mesh space): how far apart the points are that a
    /// value worked out at the corners is blended between.
    float longestEdge() const { return longestEdge_; }
    /// Whether each triangle's three corners share one normal (boxes, planes, tiles): lit by
    /// the sun and ambient alone, such a triangle is one colour, so its lighting can be worked
    /// out at the corners with the same result as per pixel.
    bool facetted() const { return facetted_; }
    /// Unique for the process's lifetime (the renderer's cache key).
    std::uint64_t id() const { return id_; }

    /// Box of the given size (metres), hard edges.
    static std::shared_ptr<const Mesh> Box(Vector3 size = Vector3(1.0f));
    /// Upright cylinder (axis +Y) of `height` and `radius`, with caps.
    static std::shared_ptr<const Mesh> Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
    static std::shared_ptr<const Mesh> Sphere(float radius = 0.5f, int segments = 24);
    /// Upright capsule (axis +Y); `height` includes both hemispherical ends (at least 2 x radius).
    /// `segments` round it; each end takes `capRings` rings from its pole to the side (0: half
    /// the segments, as round as the sides; fewer for ends that are mostly hidden, as a limb's).
    static std::shared_ptr<const Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16,
                                               int capRings = 0);
    /// Box of `size` with edges rounded by `radius` (clamped to half the smallest side).
    static std::shared_ptr<const Mesh> RoundedBox(Vector3 size = Vector3(1.0f), float radius = 0.1f,
                                                  int segments = 3);
    /// Flat rectangle in the XZ plane facing +Y.
    static std::shared_ptr<const Mesh> Plane(Vector2 size = Vector2(10.0f));
    /// Flat rectangle in the XY plane facing -Z (towards a camera looking along +Z).
    static std::shared_ptr<const Mesh> Quad(Vector2 size = Vector2(1.0f));

private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    Vector3 min_{0.0f};
    Vector3 max_{0.0f};
    float longestEdge_ = 0.0f;
    bool facetted_ = true;
    std::uint64_t id_ = 0;
};

} // namespace engine

#include "engine/render/Mesh.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <tuple>

namespace engine {

namespace {

// Atomic so that meshes constructed on different threads still get distinct ids; starting at 1
// leaves 0, the member's default, unused.
std::atomic<std::uint64_t> g_nextMeshId{1};

enum class Shape { Box, Cylinder, Sphere, Capsule, RoundedBox, Plane, Quad };
using Key = std::tuple<Shape, float, float, float, float, int>;

/// Looks the mesh up by its parameters, building it once.
template <class Build>
std::shared_ptr<const Mesh> Cached(const Key& key, Build&& build) {
    // Each factory's lambda has its own type, so each gets its own instance of this function, with
    // a separate mutex and map. The lock is held while building, so two threads cannot build the
    // same mesh twice, but a build callback must not call its own factory: the mutex is not
    // recursive. The map's shared pointers keep the meshes alive until the process exits.
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const Mesh>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto mesh = std::make_shared<const Mesh>(build());
    cache.emplace(key, mesh);
    return mesh;
}

struct Builder {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    std::uint32_t Add(Vector3 p, Vector3 n, Vector2 uv) {
        vertices.push_back({p, n, uv});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    /// A grid of (cols+1) x (rows+1) vertices from `at(u, v)`, u, v in 0..1, wound so that
    /// d(at)/du x d(at)/dv points outward.
    template <class At>
    void Grid(int cols, int rows, At&& at) {
        // Indices are offset by what the builder already holds, so grids and discs can be appended
        // one after another.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c) {
                const float u = static_cast<float>(c) / static_cast<float>(cols);
                const float v = static_cast<float>(r) / static_cast<float>(rows);
                auto [p, n] = at(u, v);
                Add(p, n, {u, v});
            }
        const auto stride = static_cast<std::uint32_t>(cols + 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // With base 0 and a 1 x 1 grid the corners are 0, 1, 2, 3, giving triangles (0, 1,
                // 3) and (0, 3, 2). Both start along +u and turn towards +v, which is what makes
                // du x dv the outward side.
                const std::uint32_t i0 = base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
                const std::uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
                indices.insert(indices.end(), {i0, i1, i3, i0, i3, i2});
            }
    }
    Mesh Build() { return Mesh(std::move(vertices), std::move(indices)); }
};

constexpr float kPi = std::numbers::pi_v<float>;

/// The six faces of a box: normal, and the two in-face axes (u x v = normal).
struct Face {
    Vector3 n, u, v;
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
};

/// A surface of revolution about +Y: profile(t) gives (radius, y, normal radial, normal y), t in 0..1
/// from bottom to top.
template <class Profile>
void Revolve(Builder& b, int segments, int rings, Profile&& profile) {
    // The columns at u = 0 and u = 1 lie on the same line but stay separate vertices, so the
    // texture coordinate can run to 1 instead of jumping back at the seam.
    b.Grid(segments, rings, [&](float u, float v) {
        auto [radius, y, nr, ny] = profile(v);
        // Counter-clockwise seen from above, so du x dv points outward.
        const float angle = -u * 2.0f * kPi;
        const float c = std::cos(angle), s = std::sin(angle);
        // Poles collapse to exactly one point.
        if (std::abs(radius) < 1e-6f) radius = 0.0f;
        return std::pair{Vector3(c * radius, y, s * radius), glm::normalize(Vector3(c * nr, ny, s * nr))};
    });
}

// Adds a flat cap as a fan around a centre vertex, with the texture's inscribed circle mapped onto
// it. The rim has segments + 1 points, the last repeating the first, so the fan needs no
// wrap-around index. The angle grows from +X towards +Z, which is clockwise seen from above, so
// the upward cap takes its rim points in reverse.
void Disc(Builder& b, float radius, float y, bool up, int segments) {
    const Vector3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    const std::uint32_t centre = b.Add({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(b.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * kPi;
        b.Add({std::cos(a) * radius, y, std::sin(a) * radius}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t a = first + static_cast<std::uint32_t>(i), c = a + 1;
        if (up) b.indices.insert(b.indices.end(), {centre, c, a});
        else b.indices.insert(b.indices.end(), {centre, a, c});
    }
}

} // namespace

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : vertices_(std::move(vertices)), id_(g_nextMeshId++) {
    if (!vertices_.empty()) {
        min_ = max_ = vertices_.front().position;
        for (const Vertex& v : vertices_) {
            min_ = glm::min(min_, v.position);
            max_ = glm::max(max_, v.position);
        }
    }
    // Whole triangles only, and only those whose corners exist. One with two corners at the
    // same place (a sphere's pole) covers no pixel but costs the driver as much as any other.
    indices_.reserve(indices.size() / 3 * 3);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
        const Vector3 &pa = vertices_[a].position, &pb = vertices_[b].position, &pc = vertices_[c].position;
        if (pa == pb || pb == pc || pc == pa) continue;
        indices_.insert(indices_.end(), {a, b, c});
        longestEdge_ = std::max({longestEdge_, glm::distance(pa, pb), glm::distance(pb, pc), glm::distance(pc, pa)});
        const Vector3 &na = vertices_[a].normal, &nb = vertices_[b].normal, &nc = vertices_[c].normal;
        if (na != nb || nb != nc) facetted_ = false;
    }
}

std::shared_ptr<const Mesh> Mesh::Box(Vector3 size) {
    return Cached({Shape::Box, size.x, size.y, size.z, 0.0f, 0}, [&] {
        Builder b;
        const Vector3 h = size * 0.5f;
        for (const Face& f : kFaces)
            b.Grid(1, 1, [&](float u, float v) {
                // Maps u and v from 0..1 to -1..1 around the face normal, then scales by the half
                // size. For size (2, 4, 6), the +X face at u = v = 0 gives (1, -1, 1) * (1, 2, 3)
                // = (1, -2, 3).
                const Vector3 p = (f.n + f.u * (u * 2.0f - 1.0f) + f.v * (v * 2.0f - 1.0f)) * h;
                return std::pair{p, f.n};
            });
        return b.Build();
    });
}

std::shared_ptr<const Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    // Clamped before the key is made, so requests for 2 and 3 segments share one mesh.
    segments = std::max(segments, 3);
    return Cached({Shape::Cylinder, radius, height, 0.0f, 0.0f, segments}, [&] {
        Builder b;
        const float h = height * 0.5f;
        // One ring is enough for a straight side. The caps add their own rim vertices with
        // vertical normals instead of reusing these horizontal ones, which keeps the rim a hard
        // edge; 24 segments give 96 triangles in all.
        Revolve(b, segments, 1, [&](float t) { return std::tuple{radius, -h + t * height, 1.0f, 0.0f}; });
        Disc(b, radius, h, true, segments);
        Disc(b, radius, -h, false, segments);
        return b.Build();
    });
}

std::shared_ptr<const Mesh> Mesh::Sphere(float radius, int segments) {
    segments = std::max(segments, 4);
    return Cached({Shape::Sphere, radius, 0.0f, 0.0f, 0.0f, segments}, [&] {
        Builder b;
        Revolve(b, segments, segments / 2, [&](float t) {
            // Latitude from -90 to +90 degrees; 24 segments give 12 rings of 15 degrees. On the
            // unit sphere position and normal coincide, so the same sine and cosine serve both.
            const float phi = -kPi * 0.5f + t * kPi;
            return std::tuple{std::cos(phi) * radius, std::sin(phi) * radius, std::cos(phi), std::sin(phi)};
        });
        return b.Build();
    });
}

std::shared_ptr<const Mesh> Mesh::Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments + segments % 2, 4);
    height = std::max(height, 2.0f * radius);
    capRings = capRings > 0 ? std::min(capRings, segments / 2) : segments / 2;
    return Cached({Shape::Capsule, radius, height, static_cast<float>(capRings), 0.0f, segments}, [&] {
        Builder b;
        const float half = height * 0.5f - radius; // centre of each hemisphere
        const int rings = 2 * capRings;            // half for each end
        Revolve(b, segments, rings + 1, [&](float t) {
            // Rings 0..rings/2 the bottom cap, then the top cap; the one extra ring is the straight side.
            const float step = t * static_cast<float>(rings + 1);
            const float capSteps = static_cast<float>(rings) * 0.5f;
            float phi, y0;
            if (step <= capSteps) {
                phi = -kPi * 0.5f + step / capSteps * kPi * 0.5f;
                y0 = -half;
            } else if (step >= capSteps + 1.0f) {
                phi = (step - capSteps - 1.0f) / capSteps * kPi * 0.5f;
                y0 = half;
            } else {
                phi = 0.0f;
                y0 = -half + (step - capSteps) * 2.0f * half;
            }
            return std::tuple{std::cos(phi) * radius, y0 + std::sin(phi) * radius, std::cos(phi), std::sin(phi)};
        });
        return b.Build();
    });
}

std::shared_ptr<const Mesh> Mesh::RoundedBox(Vector3 size, float radius, int segments) {
    // A larger radius would make the inner box negative. Clamping ahead of the key also lets a
    // unit box asked for with radius 0.9 share the mesh for 0.5.
    radius = std::clamp(radius, 0.0f, std::min({size.x, size.y, size.z}) * 0.5f);
    segments = std::max(segments, 1);
    return Cached({Shape::RoundedBox, size.x, size.y, size.z, radius, segments}, [&] {
        Builder b;
        const Vector3 inner = size * 0.5f - Vector3(radius);
        // Per axis: `segments` steps across each rounded band, one across the flat middle.
        const int cells = 2 * segments + 1;
        // For a unit box with radius 0.1 and 3 segments, innerHalf is 0.4 and there are 7 cells:
        // steps 0, 3, 4 and 7 land on -0.5, -0.4, 0.4 and 0.5, so grid lines fall exactly where
        // the rounding starts.
        auto coord = [&](float t, float innerHalf) {
            const float step = t * static_cast<float>(cells);
            const float s = static_cast<float>(segments);
            if (step <= s) return -innerHalf - radius * (1.0f - step / s);
            if (step >= s + 1.0f) return innerHalf + radius * ((step - s - 1.0f) / s);
            return -innerHalf + (step - s) * 2.0f * innerHalf;
        };
        for (const Face& f : kFaces)
            b.Grid(cells, cells, [&](float u, float v) {
                // A point on the outer box of half size inner + radius, pulled onto the rounded surface.
                const Vector3 au = glm::abs(f.u), av = glm::abs(f.v), an = glm::abs(f.n);
                // coord is odd about the middle, so the sign of the face axis flips it whole.
                const float su = glm::dot(f.u, Vector3(1.0f)), sv = glm::dot(f.v, Vector3(1.0f));
                const float cu = coord(u, glm::dot(au, inner)) * su;
                const float cv = coord(v, glm::dot(av, inner)) * sv;
                const Vector3 p = au * cu + av * cv + f.n * (glm::dot(an, inner) + radius);
                // The nearest point of the inner box; the surface lies radius away from it. Flat
                // areas stay put, while the unit box's corner (0.5, 0.5, 0.5) with radius 0.1 has
                // core 0.4 and moves in to about 0.458 per axis. Adjoining faces compute the same
                // point along a shared edge, so they meet without a gap.
                const Vector3 core = glm::clamp(p, -inner, inner);
                const Vector3 d = p - core;
                const float len = glm::length(d);
                // With radius 0 the point equals its core and there is no direction to normalise;
                // the face normal then gives a sharp box.
                const Vector3 n = len > 1e-6f ? d / len : f.n;
                return std::pair{core + n * radius, n};
            });
        return b.Build();
    });
}

std::shared_ptr<const Mesh> Mesh::Plane(Vector2 size) {
    return Cached({Shape::Plane, size.x, size.y, 0.0f, 0.0f, 0}, [&] {
        Builder b;
        b.Grid(1, 1, [&](float u, float v) {
            // z falls as v grows, so du x dv is (1, 0, 0) x (0, 0, -1) = +Y, matching the normal.
            return std::pair{Vector3((u - 0.5f) * size.x, 0.0f, (0.5f - v) * size.y), Vector3(0, 1, 0)};
        });
        return b.Build();
    });
}

std::shared_ptr<const Mesh> Mesh::Quad(Vector2 size) {
    return Cached({Shape::Quad, size.x, size.y, 0.0f, 0.0f, 0}, [&] {
        Builder b;
        b.Grid(1, 1, [&](float u, float v) {
            // x falls as u grows, which turns the winding towards -Z to match the normal.
            return std::pair{Vector3((0.5f - u) * size.x, (v - 0.5f) * size.y, 0.0f), Vector3(0, 0, -1)};
        });
        return b.Build();
    });
}

} // namespace engine

#include "game/scenes/store/TiledSurface.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace game::scene {

using engine::Vector2;
using engine::Vector3;

namespace {

/// Largest tile side (metres): a tile gets the lamps that reach it, so smaller tiles get fewer.
constexpr float kTile = 4.0f;
/// The face keeps a border of its own this wide, so its outline is the box's to the last bit
/// (where it meets the next face or the street beyond the glass)...
constexpr float kBorder = 0.02f;
/// ...and the tiles reach this far under the border and under each other, so no pixel falls
/// between two of them.
constexpr float kOverlap = 0.001f;

/// A face's two in-plane axes for its outward normal.
std::pair<Vector3, Vector3> InPlane(Vector3 normal) {
    const Vector3 a = std::abs(normal.x) > 0.5f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    return {a, glm::cross(normal, a)};
}

struct Builder {
    std::vector<engine::Vertex> vertices;
    std::vector<std::uint32_t> indices;

    std::uint32_t Add(Vector3 p, Vector3 normal) {
        vertices.push_back({p, normal, {}});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    /// The quad a b c d (in order round it), wound so that (b - a) x (c - a) points along `normal`.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, Vector3 normal) {
        const Vector3 pa = vertices[a].position;
        if (glm::dot(glm::cross(vertices[b].position - pa, vertices[c].position - pa), normal) < 0.0f) std::swap(b, d);
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
    /// A face of a box of half size `half`: its four corners, or a frame `border` wide round a hole.
    void Face(Vector3 half, Vector3 normal, float border) {
        // Named copies, not a structured binding: clang 14 (the fuzz build) cannot capture one.
        const auto axes = InPlane(normal);
        const Vector3 u = axes.first, v = axes.second;
        // Each corner as the sum of exact axis terms, as the box's own mesh has them.
        auto at = [&](float su, float sv, float inset) {
            return normal * glm::dot(glm::abs(normal), half) + u * (su * (glm::dot(glm::abs(u), half) - inset)) +
                   v * (sv * (glm::dot(glm::abs(v), half) - inset));
        };
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        std::uint32_t outer[4], inner[4];
        for (int k = 0; k < 4; ++k) outer[k] = Add(at(signs[k][0], signs[k][1], 0.0f), normal);
        if (border <= 0.0f) {
            Quad(outer[0], outer[1], outer[2], outer[3], normal);
            return;
        }
        for (int k = 0; k < 4; ++k) inner[k] = Add(at(signs[k][0], signs[k][1], border), normal);
        for (int k = 0; k < 4; ++k) Quad(outer[k], outer[(k + 1) % 4], inner[(k + 1) % 4], inner[k], normal);
    }
    /// A flat grid of `columns` x `rows` cells spanning `extent` round the origin, facing `normal`.
    void Grid(Vector3 normal, Vector2 extent, int columns, int rows) {
        const auto [u, v] = InPlane(normal);
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
                Add(u * ((static_cast<float>(c) / static_cast<float>(columns) - 0.5f) * extent.x) +
                        v * ((static_cast<float>(r) / static_cast<float>(rows) - 0.5f) * extent.y),
                    normal);
        const auto stride = static_cast<std::uint32_t>(columns + 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const std::uint32_t i = base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
                Quad(i, i + 1, i + stride + 1, i + stride, normal);
            }
    }
    std::shared_ptr<const engine::Mesh> Build() {
        return std::make_shared<const engine::Mesh>(std::move(vertices), std::move(indices));
    }
};

} // namespace

void TileFace(engine::GameObject* block, Vector3 size, Vector3 inward, float cell) {
    auto* renderer = block->GetComponent<engine::MeshRenderer>();
    if (!renderer) return;
    const Vector3 half = size * 0.5f;
    const auto [u, v] = InPlane(inward);
    const Vector2 extent(glm::dot(glm::abs(u), size), glm::dot(glm::abs(v), size));
    const float border = std::min({kBorder, extent.x * 0.25f, extent.y * 0.25f});

    // The box as before, but for the tiled face's middle.
    Builder box;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            Vector3 normal(0.0f);
            normal[axis] = sign;
            box.Face(half, normal, normal == inward ? border : 0.0f);
        }
    renderer->mesh = box.Build();

    // The middle in equal tiles, so they share one mesh (and one draw where their lamps agree).
    const Vector2 middle = extent - Vector2(2.0f * border);
    const int across = static_cast<int>(std::ceil(middle.x / kTile)), down = static_cast<int>(std::ceil(middle.y / kTile));
    const Vector2 tile(middle.x / static_cast<float>(across), middle.y / static_cast<float>(down));
    Builder piece;
    cell = std::max(cell, 0.05f);
    piece.Grid(inward, tile + Vector2(2.0f * kOverlap), static_cast<int>(std::ceil(tile.x / cell)),
               static_cast<int>(std::ceil(tile.y / cell)));
    const auto tileMesh = piece.Build();
    const Vector3 faceCentre = inward * glm::dot(glm::abs(inward), half);
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < down; ++j) {
            engine::GameObject* t = engine::GameObject::Create("Tile", block->transform());
            const float s = (static_cast<float>(i) + 0.5f) * tile.x - middle.x * 0.5f;
            const float r = (static_cast<float>(j) + 0.5f) * tile.y - middle.y * 0.5f;
            t->transform()->SetLocalPosition(faceCentre + u * s + v * r);
            t->layer = block->layer;
            t->AddComponent<engine::MeshRenderer>()->Set(tileMesh, renderer->material);
        }
}

} // namespace game::scene

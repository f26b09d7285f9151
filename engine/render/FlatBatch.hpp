#pragma once

#include "engine/render/GlDevice.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class FontAtlas;

/// Flat triangles gathered for one draw: particles, trails, world texts and canvases, the
/// screen's UI. Textured from the font atlas, whose white block gives solid colour.
class FlatBatch {
public:
    FlatBatch(GlDevice& gl, FontAtlas& font) : gl_(gl), font_(font) {}

    /// Builds the flat program; false with `error` set when it cannot.
    bool Initialize(std::string& error);

    /// a bottom-left, b bottom-right, c top-right, d top-left; the atlas from `uvA` at a to
    /// `uvC` at c.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uvA, Vector2 uvC, Color color);
    void SolidQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color);
    void SolidTriangle(Vector3 a, Vector3 b, Vector3 c, Color color);

    std::size_t size() const { return vertices_.size(); }
    void clear() { vertices_.clear(); }
    FontAtlas& font() { return font_; }

    /// Draws the vertices from `first` to `end` seen through `viewProj`, with the state set.
    void Draw(const Matrix4& viewProj, std::size_t first, std::size_t end);
    void Draw(const Matrix4& viewProj) { Draw(viewProj, 0, vertices_.size()); }

private:
    GlDevice& gl_;
    FontAtlas& font_;
    GlProgram* program_ = nullptr;
    std::vector<FlatVertex> vertices_;
};

} // namespace engine

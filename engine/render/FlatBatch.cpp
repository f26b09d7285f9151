#include "engine/render/FlatBatch.hpp"

#include "engine/render/Font.hpp"
#include "engine/render/ShaderSources.hpp"

#include <span>

namespace engine {

bool FlatBatch::Initialize(std::string& error) {
    program_ = gl_.Link(ComposeShader(GlDevice::Prelude(), shaders::kFlatVertex, shaders::kFlatFragment), error);
    return program_ != nullptr;
}

void FlatBatch::Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uvA, Vector2 uvC, Color color) {
    const Vector2 uvB(uvC.x, uvA.y), uvD(uvA.x, uvC.y);
    vertices_.insert(vertices_.end(), {{a, uvA, color}, {b, uvB, color}, {c, uvC, color},
                                       {a, uvA, color}, {c, uvC, color}, {d, uvD, color}});
}

void FlatBatch::SolidQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color) {
    const Vector2 w = font_.WhiteUv();
    Quad(a, b, c, d, w, w, color);
}

void FlatBatch::SolidTriangle(Vector3 a, Vector3 b, Vector3 c, Color color) {
    const Vector2 w = font_.WhiteUv();
    vertices_.insert(vertices_.end(), {{a, w, color}, {b, w, color}, {c, w, color}});
}

void FlatBatch::Draw(const Matrix4& viewProj, std::size_t first, std::size_t end) {
    if (end <= first || !program_) return;
    gl_.Use(*program_);
    gl_.SetUniform(*program_, "uViewProj", viewProj);
    gl_.SetUniform(*program_, "uAtlas", 0);
    gl_.BindAtlas(font_);
    gl_.DrawFlat(std::span<const FlatVertex>(vertices_).subspan(first, end - first));
}

} // namespace engine

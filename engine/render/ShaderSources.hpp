#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The lines put in front of every shader body: the version line and, in fragment shaders, the
/// default precision. The bodies are written to build as desktop GLSL 3.30 core and as GLSL ES
/// 3.00 alike, so only the prelude differs between the two.
struct ShaderPrelude {
    std::string_view version;
    std::string_view fragmentPrecision;
};

inline constexpr ShaderPrelude kDesktopPrelude{"#version 330 core\n", "precision highp float;\n"};
inline constexpr ShaderPrelude kEsPrelude{"#version 300 es\n", "precision highp float;\n"};

/// A program's two shaders as handed to the compiler.
struct ShaderSource {
    std::string vertex;
    std::string fragment;
};

/// The prelude, then `defines` (whole #define lines), then each body.
ShaderSource ComposeShader(const ShaderPrelude& prelude, std::string_view vertexBody, std::string_view fragmentBody,
                           std::string_view defines = {});

namespace shaders {

/// Meshes: lit by ambient, sun and POINT_COUNT point lights, TEXTURED or not, or UNLIT; per
/// instance (or per draw) model matrix, normal matrix and shape scale; grown along the
/// direction from a centre for outlines. AT_CORNERS 1 works the ambient, sun and corner
/// lights out at the corners, 2 the whole colour: for front faces of facetted meshes only.
extern const std::string_view kMeshVertex;
extern const std::string_view kMeshFragment;
/// The procedural sky on one triangle covering the screen at the far plane.
extern const std::string_view kSkyVertex;
extern const std::string_view kSkyFragment;
/// Atlas-textured, vertex-coloured triangles: UI, text, particles, trails.
extern const std::string_view kFlatVertex;
extern const std::string_view kFlatFragment;

/// How much of a mesh's lighting its program works out at the corners (see Mesh::facetted).
enum class AtCorners {
    Nothing, ///< only the corner lights; ambient and sun per pixel
    Light,   ///< ambient, sun and the corner lights; the colour and the point lights per pixel
    Colour,  ///< everything: the pixel takes its triangle's blended colour
};

/// The #define lines that pick one mesh program variant.
std::string MeshVariantDefines(int perPixelLights, int perCornerLights, bool textured, bool unlit,
                               AtCorners atCorners = AtCorners::Nothing);

} // namespace shaders

} // namespace engine

// The browser's context is always WebGL 2, which takes GLSL ES 3.00.

#include "engine/render/GlApi.hpp"
#include "engine/render/GlDevice.hpp"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace engine {
namespace {

// WebGL hides the driver behind GL_RENDERER ("WebKit WebGL"); the debug extension, where the
// browser offers it, names the real one (a CPU rasteriser such as SwiftShader among them).
EM_JS(char*, UnmaskedRendererName, (), {
    var gl = typeof GLctx !== 'undefined' ? GLctx : null;
    if (!gl) return 0;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    return allocateUTF8(String(name || ""));
});

} // namespace

const ShaderPrelude& GlDevice::Prelude() { return kEsPrelude; }

std::string GlDevice::RendererName() {
    char* name = UnmaskedRendererName();
    if (!name) return "";
    std::string text(name);
    std::free(name);
    return text;
}

} // namespace engine

// What the desktop's context is: desktop OpenGL 3.3 core or OpenGL ES 3.0, whichever the window
// got, asked through epoxy.

#include "engine/render/GlApi.hpp"
#include "engine/render/GlDevice.hpp"

namespace engine {

const ShaderPrelude& GlDevice::Prelude() { return epoxy_is_desktop_gl() ? kDesktopPrelude : kEsPrelude; }

std::string GlDevice::RendererName() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}

} // namespace engine

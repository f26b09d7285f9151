#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class FontAtlas;

/// Draws the running engine's world and UI with OpenGL 3.3 core (shaders written to fit
/// OpenGL ES 3.0 too): cameras in depth order with their clear flags and culling masks, lit
/// opaque meshes, outlines, transparent meshes back to front, particles, trails, world text
/// and world-space canvases, then the screen canvases on top. The 3D view is drawn at the
/// RenderScale's fraction of the window and stretched over it; the UI always at full size.
/// Needs a current GL context for its whole life (create it after the context, destroy it
/// before).
class Renderer {
public:
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int cameras = 0;
        float renderScale = 1.0f; ///< of the window's resolution the 3D view was drawn at
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Compiles the shaders and opens the font; false with `error` set when it cannot.
    bool Initialize(std::string& error);
    /// Draws one frame into the bound framebuffer of `width` x `height` pixels.
    void Render(int width, int height);
    /// Figures of the last Render.
    const Stats& stats() const;
    /// Opaque meshes sharing a mesh, material and lights go in one instanced draw (on by
    /// default); off draws each alone, the same picture in more calls.
    void SetInstancing(bool on);
    FontAtlas& font();

    /// Whether a GL_RENDERER string names a driver that rasterises on the CPU. Such a driver
    /// starts shading only when handed a batch, so the opaque pass hands it one every few
    /// draws; a GPU works alongside on its own, and on a tiled mobile GPU a flush in the
    /// middle of a frame would cost a store and reload of the whole picture.
    static bool RasterisesOnTheCpu(std::string_view glRenderer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine

#pragma once

// The bench's window in a page: the page's canvas at a fixed size in pixels with a WebGL 2
// context, as the game's page makes it (no antialiasing: the render scale blits into it).

#include "engine/core/Screen.hpp"

#include <emscripten/html5.h>

#include <string>

namespace bench {

struct BenchWindow {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int width = 0, height = 0;

    bool Open(int w, int h, std::string& error) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_TRUE;
        attributes.stencil = EM_TRUE;
        attributes.antialias = EM_FALSE;
        emscripten_set_canvas_element_size("#canvas", w, h);
        context = emscripten_webgl_create_context("#canvas", &attributes);
        if (context <= 0) {
            context = 0;
            error = "the browser gives no WebGL 2 context";
            return false;
        }
        emscripten_webgl_make_context_current(context);
        width = w;
        height = h;
        engine::Screen::SetSize(width, height);
        return true;
    }
    void Pump() {}
    /// The browser shows the canvas once the page's script returns.
    void Swap() {}
    ~BenchWindow() {
        if (context) emscripten_webgl_destroy_context(context);
    }
};

} // namespace bench

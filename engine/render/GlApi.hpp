#pragma once

// The OpenGL declarations the renderer's GL files are written against: OpenGL 3.3 core or ES
// 3.0 through epoxy on the desktop, WebGL 2 (OpenGL ES 3.0) in the browser. Only GlDevice and
// the platform's GlContext file include it (and the screenshot readers, the game's and the bench's).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

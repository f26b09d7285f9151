#include "engine/render/GlDevice.hpp"

#include "engine/core/Log.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/Texture.hpp"

#include "engine/render/GlApi.hpp"

#include <algorithm>
#include <cstddef>

namespace engine {

namespace {

GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader did not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GlDevice::~GlDevice() {
    for (auto& [id, m] : meshes_) Release(m);
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
    if (flatVbo_) glDeleteBuffers(1, &flatVbo_);
    if (flatVao_) glDeleteVertexArrays(1, &flatVao_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (sceneFbo_) {
        glDeleteFramebuffers(1, &sceneFbo_);
        glDeleteRenderbuffers(1, &sceneColor_);
        glDeleteRenderbuffers(1, &sceneDepth_);
    }
    for (GlProgram& p : programs_) glDeleteProgram(p.id);
}

void GlDevice::CreateFrameObjects(const FontAtlas& font) {
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &flatVao_);
    glGenBuffers(1, &flatVbo_);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, color)));
    glBindVertexArray(0);
    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SyncAtlas(font);
}

void GlDevice::BeginFrame() {
    current_ = nullptr;
    counters_ = {};
}

// --- Programs --------------------------------------------------------------------------------

GlProgram* GlDevice::Link(const ShaderSource& source, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, source.vertex, error);
    if (!v) return nullptr;
    GLuint f = Compile(GL_FRAGMENT_SHADER, source.fragment, error);
    if (!f) {
        glDeleteShader(v);
        return nullptr;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        error = std::string("shaders did not link: ") + log;
        glDeleteProgram(id);
        return nullptr;
    }
    GlProgram& p = programs_.emplace_back();
    p.id = id;
    return &p;
}

void GlDevice::Use(GlProgram& program) {
    if (current_ == &program) return;
    glUseProgram(program.id);
    current_ = &program;
}

int GlDevice::Location(GlProgram& program, const char* name) {
    auto it = program.locations.find(name);
    if (it != program.locations.end()) return it->second;
    const GLint loc = glGetUniformLocation(program.id, name);
    program.locations.emplace(name, loc);
    return loc;
}

void GlDevice::SetUniform(GlProgram& p, const char* name, const Matrix4& value) {
    glUniformMatrix4fv(Location(p, name), 1, GL_FALSE, &value[0][0]);
}
void GlDevice::SetUniform(GlProgram& p, const char* name, const Vector4& value) {
    glUniform4fv(Location(p, name), 1, &value[0]);
}
void GlDevice::SetUniform(GlProgram& p, const char* name, const Vector3& value) {
    glUniform3fv(Location(p, name), 1, &value[0]);
}
void GlDevice::SetUniform(GlProgram& p, const char* name, const Vector2& value) {
    glUniform2fv(Location(p, name), 1, &value[0]);
}
void GlDevice::SetUniform(GlProgram& p, const char* name, float value) { glUniform1f(Location(p, name), value); }
void GlDevice::SetUniform(GlProgram& p, const char* name, int value) { glUniform1i(Location(p, name), value); }
void GlDevice::SetUniforms(GlProgram& p, const char* name, std::span<const Vector4> values) {
    glUniform4fv(Location(p, name), static_cast<GLsizei>(values.size()), &values[0][0]);
}
void GlDevice::SetUniforms(GlProgram& p, const char* name, std::span<const Vector3> values) {
    glUniform3fv(Location(p, name), static_cast<GLsizei>(values.size()), &values[0][0]);
}

// --- Meshes and textures ---------------------------------------------------------------------

void GlDevice::Release(GlMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    glDeleteVertexArrays(1, &m.vao);
}

const GlMesh& GlDevice::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    auto it = meshes_.find(mesh->id());
    if (it != meshes_.end()) return it->second;
    GlMesh g;
    g.source = mesh;
    g.indexCount = static_cast<int>(mesh->indices().size());
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices().size() * sizeof(Vertex)),
                 mesh->vertices().data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices().size() * sizeof(std::uint32_t)),
                 mesh->indices().data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    return meshes_.emplace(mesh->id(), g).first->second;
}

void GlDevice::BindTexture(int unit, const std::shared_ptr<Texture>& texture) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GpuTexture& t = textures_[texture->id()];
    if (!t.id) {
        glGenTextures(1, &t.id);
        t.source = texture;
    }
    if (t.version != texture->version()) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->pixels().data());
        const GLint filter = texture->filter == Texture::Filter::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        t.version = texture->version();
    }
    glBindTexture(GL_TEXTURE_2D, t.id);
    glActiveTexture(GL_TEXTURE0);
}

void GlDevice::SyncAtlas(const FontAtlas& font) {
    if (atlasVersion_ == font.version()) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::AtlasSize, FontAtlas::AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    atlasVersion_ = font.version();
}

void GlDevice::BindAtlas(const FontAtlas& font) {
    glActiveTexture(GL_TEXTURE0);
    SyncAtlas(font);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
}

void GlDevice::Prune() {
    for (auto it = meshes_.begin(); it != meshes_.end();)
        if (it->second.source.expired()) {
            Release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    for (auto it = textures_.begin(); it != textures_.end();)
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
}

// --- Draws -----------------------------------------------------------------------------------

void GlDevice::DrawMesh(const GlMesh& mesh, std::span<const float> instances) {
    const std::size_t count = instances.size() / kInstanceFloats;
    if (count == 0) return;
    glBindVertexArray(mesh.vao);
    if (count == 1) {
        const float* v = instances.data();
        for (int c = 0; c < 4; ++c) glVertexAttrib4fv(3 + c, v + 4 * c);
        for (int c = 0; c < 3; ++c) glVertexAttrib3fv(7 + c, v + 16 + 3 * c);
        glVertexAttrib3fv(10, v + 25);
        glVertexAttrib4fv(11, v + 28);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    } else {
        if (!instanceVbo_) glGenBuffers(1, &instanceVbo_);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * kInstanceFloats * sizeof(float)), instances.data(),
                     GL_STREAM_DRAW);
        constexpr GLsizei stride = kInstanceFloats * sizeof(float);
        for (GLuint a = 3; a <= 11; ++a) {
            const int offset = a < 7 ? 4 * (a - 3) : a < 10 ? 16 + 3 * (a - 7) : a == 10 ? 25 : 28;
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, a < 7 || a == 11 ? 4 : 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
            glVertexAttribDivisor(a, 1);
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        // Back to the single values for the mesh's next plain draw.
        for (GLuint a = 3; a <= 11; ++a) glDisableVertexAttribArray(a);
    }
    ++counters_.drawCalls;
    counters_.triangles += mesh.indexCount / 3 * static_cast<int>(count);
}

void GlDevice::DrawFlat(std::span<const FlatVertex> vertices) {
    if (vertices.empty()) return;
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    const std::size_t count = vertices.size();
    if (count > flatCapacity_) {
        flatCapacity_ = std::max(count, flatCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(flatCapacity_ * sizeof(FlatVertex)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(FlatVertex)), vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    ++counters_.drawCalls;
    counters_.triangles += static_cast<int>(count / 3);
    glBindVertexArray(0);
}

void GlDevice::DrawScreenTriangle() {
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++counters_.drawCalls;
}

void GlDevice::Flush() { glFlush(); }

// --- State -----------------------------------------------------------------------------------

namespace {
void Toggle(GLenum capability, bool on) {
    if (on) glEnable(capability);
    else glDisable(capability);
}
} // namespace

void GlDevice::SetViewport(int width, int height) { glViewport(0, 0, width, height); }
void GlDevice::SetColorWrite(bool on) {
    const GLboolean b = on ? GL_TRUE : GL_FALSE;
    glColorMask(b, b, b, b);
}
void GlDevice::SetDepthWrite(bool on) { glDepthMask(on ? GL_TRUE : GL_FALSE); }
void GlDevice::SetDepthTest(bool on) { Toggle(GL_DEPTH_TEST, on); }
void GlDevice::SetDepthFunc(DepthFunc func) { glDepthFunc(func == DepthFunc::Always ? GL_ALWAYS : GL_LEQUAL); }
void GlDevice::SetStencilWriteMask(unsigned mask) { glStencilMask(mask); }
void GlDevice::SetCulling(bool on) { Toggle(GL_CULL_FACE, on); }
void GlDevice::SetClockwiseFrontFaces() {
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
}
void GlDevice::SetAlphaBlending(bool on) {
    Toggle(GL_BLEND, on);
    if (on) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}
void GlDevice::EnableScissor(int x, int y, int width, int height) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
}
void GlDevice::DisableScissor() { glDisable(GL_SCISSOR_TEST); }
void GlDevice::EnablePolygonOffset(float factor, float units) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(factor, units);
}
void GlDevice::DisablePolygonOffset() { glDisable(GL_POLYGON_OFFSET_FILL); }
void GlDevice::SetStencilTest(bool on) { Toggle(GL_STENCIL_TEST, on); }
void GlDevice::StencilMark(int ref) {
    glStencilFunc(GL_ALWAYS, ref, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}
void GlDevice::StencilOutside(int ref) {
    glStencilFunc(GL_NOTEQUAL, ref, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GlDevice::ClearAll(Color color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}
void GlDevice::ClearDepthAndStencil() { glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }
void GlDevice::ClearStencil() { glClear(GL_STENCIL_BUFFER_BIT); }

// --- Framebuffers ----------------------------------------------------------------------------

unsigned GlDevice::BoundDrawFramebuffer() const {
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    return static_cast<GLuint>(target);
}

void GlDevice::BindFramebuffer(unsigned framebuffer) { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }

bool GlDevice::BindSceneTarget(int w, int h) {
    if (sceneTargetRefused_) return false;
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenRenderbuffers(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    if (w != sceneWidth_ || h != sceneHeight_) {
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        sceneWidth_ = w;
        sceneHeight_ = h;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("The reduced render scale's target could not be made; the 3D view is drawn at full size.");
            sceneTargetRefused_ = true;
            return false;
        }
    }
    return sceneWidth_ == w && sceneHeight_ == h;
}

void GlDevice::BlitSceneTarget(int width, int height, unsigned framebuffer, int toWidth, int toHeight) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, width, height, 0, 0, toWidth, toHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

} // namespace engine

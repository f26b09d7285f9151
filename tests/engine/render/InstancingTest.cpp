// Drawing in a real GL context (CTest runs this under Xvfb as render.instancing; without a
// display the tests skip): instanced draws against every mesh drawn alone, world texts that
// come and go between frames, and an ES 3.0 context against the desktop one.

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/RenderScale.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/ui/WorldText.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 160, kHeight = 120;

class Instancing : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow("instancing", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
        ASSERT_TRUE(window_) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_TRUE(context_) << SDL_GetError();
        engine_ = std::make_unique<Engine>();
        Screen::SetSize(kWidth, kHeight);
        RenderScale::Get().Choose(1.0f);
        renderer_ = std::make_unique<Renderer>();
        std::string error;
        ASSERT_TRUE(renderer_->Initialize(error)) << error;
    }
    void TearDown() override {
        renderer_.reset();
        engine_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        // Video stays initialised: quitting unloads the GL driver, whose own leftovers the
        // leak checker could then no longer tell from ours.
    }

    static void CameraLookingAtTheOrigin(Vector3 from) {
        GameObject* eye = GameObject::Create("Eye");
        eye->AddComponent<Camera>()->clearFlags = Camera::ClearFlags::SolidColor;
        eye->transform()->SetPosition(from);
        eye->transform()->LookAt({0.0f, 0.0f, 0.0f});
    }

    std::vector<unsigned char> Draw(bool instancing) {
        renderer_->SetInstancing(instancing);
        renderer_->Render(kWidth, kHeight);
        glFinish();
        std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth * kHeight * 4));
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        SDL_GL_SwapWindow(window_);
        return pixels;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Renderer> renderer_;
};

// A row of boxes sharing one mesh and material, turned and scaled differently, a lamp reaching
// only the left ones, one box of another colour among them (its colour goes with its instance)
// and a see-through box of the same mesh drawn after them: instanced, they must look exactly
// as drawn one by one, in fewer calls.
TEST_F(Instancing, GivesThePictureOfSeparateDraws) {
    CameraLookingAtTheOrigin({0.0f, 1.0f, -4.5f});

    const auto box = Mesh::Box();
    const Material grey = Material::Colored(Color(0.6f, 0.6f, 0.6f, 1.0f));
    for (int i = 0; i < 7; ++i) {
        GameObject* go = GameObject::Create("Box");
        go->transform()->SetPosition({-3.0f + static_cast<float>(i), 0.0f, static_cast<float>(i % 3) * 0.7f});
        go->transform()->LookAt(go->transform()->position() + Vector3(0.3f * static_cast<float>(i), 0.2f, 1.0f));
        go->transform()->SetLocalScale(Vector3(0.5f + 0.1f * static_cast<float>(i), 0.6f, 0.5f));
        go->AddComponent<MeshRenderer>()->Set(box, i == 3 ? Material::Colored(Color(0.9f, 0.2f, 0.1f, 1.0f)) : grey);
    }
    GameObject* glass = GameObject::Create("Glass");
    glass->transform()->SetPosition({0.5f, 0.3f, -1.5f});
    glass->AddComponent<MeshRenderer>()->Set(box, Material::Transparent(Color(0.2f, 0.4f, 1.0f, 0.5f)));
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition({-3.0f, 1.5f, -1.0f});
    auto* light = lamp->AddComponent<Light>();
    light->type = Light::Type::Point;
    light->range = 2.5f;
    light->intensity = 2.0f;

    const auto alone = Draw(false);
    const int aloneCalls = renderer_->stats().drawCalls;
    const auto together = Draw(true);
    const int togetherCalls = renderer_->stats().drawCalls;

    int background = 0;
    for (std::size_t i = 0; i < alone.size(); i += 4)
        if (alone[i] == alone[0] && alone[i + 1] == alone[1] && alone[i + 2] == alone[2]) ++background;
    EXPECT_LT(background, kWidth * kHeight * 9 / 10) << "the boxes should cover part of the view";
    int differing = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) differing += alone[i] != together[i];
    EXPECT_EQ(differing, 0);
    // The boxes the lamp reaches per pixel (too close for their corners), those it reaches
    // blended from their corners, the others (the red one among them) and the glass: four calls
    // for the eight.
    EXPECT_LT(togetherCalls, aloneCalls);
    EXPECT_LE(togetherCalls, aloneCalls - 8 + 4);
}

/// A flat square of `size` metres facing up, in `cells` x `cells` cells.
std::shared_ptr<const Mesh> Floor(float size, int cells) {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            vertices.push_back({{size * (static_cast<float>(x) / static_cast<float>(cells) - 0.5f), 0.0f,
                                 size * (static_cast<float>(z) / static_cast<float>(cells) - 0.5f)},
                                {0.0f, 1.0f, 0.0f},
                                {}});
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z)
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
            const std::uint32_t i = z * row + x;
            indices.insert(indices.end(), {i, i + row, i + row + 1, i, i + row + 1, i + 1});
        }
    return std::make_shared<const Mesh>(std::move(vertices), std::move(indices));
}

// A floor under three lamps: in fine cells the weakest lamp is blended from the corners, in one
// big cell every lamp is worked out per pixel. The two pictures agree within a level or two.
TEST_F(Instancing, LightsBlendedFromTheCornersLookAsWorkedOutPerPixel) {
    CameraLookingAtTheOrigin({0.0f, 3.0f, -4.0f});
    for (Vector3 at : {Vector3(-1.5f, 1.5f, 0.5f), Vector3(1.5f, 2.0f, 0.0f), Vector3(0.0f, 3.0f, 3.0f)}) {
        GameObject* lamp = GameObject::Create("Lamp");
        lamp->transform()->SetPosition(at);
        auto* light = lamp->AddComponent<Light>();
        light->type = Light::Type::Point;
        light->range = 6.0f;
    }
    GameObject* floor = GameObject::Create("Floor");
    auto* renderer = floor->AddComponent<MeshRenderer>();
    renderer->Set(Floor(6.0f, 1), Material::Colored(Color(0.7f, 0.7f, 0.7f, 1.0f)));
    const auto perPixel = Draw(true);
    renderer->mesh = Floor(6.0f, 24);
    const auto blended = Draw(true);

    int lit = 0, off = 0;
    for (std::size_t i = 0; i < perPixel.size(); i += 4) {
        if (perPixel[i] != perPixel[0] || perPixel[i + 1] != perPixel[1]) ++lit;
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>(perPixel[i + c]) - static_cast<int>(blended[i + c])) > 2) {
                ++off;
                break;
            }
    }
    EXPECT_GT(lit, kWidth * kHeight / 3) << "the floor should fill much of the view";
    EXPECT_LE(off, kWidth * kHeight / 500);
}

/// `mesh` with one corner's normal turned by a hair, so it is no longer facetted and is lit per
/// pixel: the same picture, worked out the other way.
std::shared_ptr<const Mesh> SmoothTwin(const Mesh& mesh) {
    std::vector<Vertex> vertices = mesh.vertices();
    vertices[0].normal = glm::normalize(vertices[0].normal + Vector3(1e-4f, 2e-4f, -1e-4f));
    return std::make_shared<const Mesh>(std::move(vertices), mesh.indices());
}

// Facetted meshes (boxes turned every way, one stretched, one textured, a floor under a lamp
// close enough to be worked out per pixel and one far enough to blend) take their light from
// their corners, and their whole colour where nothing is left per pixel: the picture is the
// one their per-pixel twins give.
TEST_F(Instancing, FacettedMeshesLitAtTheirCornersLookAsLitPerPixel) {
    CameraLookingAtTheOrigin({0.5f, 2.5f, -4.0f});
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->LookAt(Vector3(0.4f, -1.0f, 0.7f));
    auto* sunLight = sun->AddComponent<Light>();
    sunLight->type = Light::Type::Directional;
    sunLight->intensity = 0.9f;
    for (auto [at, range] : {std::pair{Vector3(-1.0f, 0.6f, -0.5f), 2.5f}, std::pair{Vector3(2.0f, 3.5f, 3.0f), 6.0f}}) {
        GameObject* lamp = GameObject::Create("Lamp");
        lamp->transform()->SetPosition(at);
        auto* light = lamp->AddComponent<Light>();
        light->type = Light::Type::Point;
        light->range = range;
    }
    auto checks = std::make_shared<Texture>(4, 4, Color(0.9f, 0.8f, 0.2f, 1.0f));
    checks->filter = Texture::Filter::Point;
    for (int i = 0; i < 4; ++i) checks->SetPixel(i, 3 - i, Color(0.1f, 0.2f, 0.8f, 1.0f));
    checks->Apply();
    Material textured = Material::Colored(Color(1.0f));
    textured.mainTexture = checks;

    std::vector<MeshRenderer*> drawn;
    auto place = [&](std::shared_ptr<const Mesh> mesh, Vector3 at, Vector3 turn, Vector3 scale, const Material& m) {
        GameObject* go = GameObject::Create("Part");
        go->transform()->SetPosition(at);
        go->transform()->SetLocalEulerAngles(turn);
        go->transform()->SetLocalScale(scale);
        auto* r = go->AddComponent<MeshRenderer>();
        r->Set(std::move(mesh), m);
        drawn.push_back(r);
    };
    place(Floor(6.0f, 12), {0.0f, -0.5f, 0.0f}, {}, Vector3(1.0f), Material::Colored(Color(0.85f, 0.8f, 0.7f, 1.0f)));
    for (int i = 0; i < 4; ++i)
        place(Mesh::Box(), {-1.8f + 1.2f * static_cast<float>(i), 0.2f, 0.3f * static_cast<float>(i % 2)},
              {20.0f * static_cast<float>(i), 35.0f + 40.0f * static_cast<float>(i), 10.0f * static_cast<float>(i)},
              i == 1 ? Vector3(0.4f, 1.2f, 0.7f) : Vector3(0.7f), Material::Colored(Color(0.9f, 0.5f, 0.3f, 1.0f)));
    place(Mesh::Box(), {0.4f, 1.2f, 1.0f}, {0.0f, 30.0f, 0.0f}, Vector3(0.8f), textured);
    for (MeshRenderer* r : drawn) ASSERT_TRUE(r->mesh->facetted());
    const auto atCorners = Draw(true);
    for (MeshRenderer* r : drawn) r->mesh = SmoothTwin(*r->mesh);
    ASSERT_FALSE(drawn[0]->mesh->facetted());
    const auto perPixel = Draw(true);

    int covered = 0, off = 0;
    for (std::size_t i = 0; i < perPixel.size(); i += 4) {
        if (perPixel[i] != perPixel[0] || perPixel[i + 1] != perPixel[1]) ++covered;
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>(perPixel[i + c]) - static_cast<int>(atCorners[i + c])) > 1) {
                ++off;
                break;
            }
    }
    EXPECT_GT(covered, kWidth * kHeight / 2) << "the floor and boxes should fill most of the view";
    EXPECT_EQ(off, 0);
}

class WorldTexts : public Instancing {
protected:
    int Covered(const std::vector<unsigned char>& pixels) {
        int covered = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            covered += pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2];
        return covered;
    }
};

// The renderer keeps its list of texts between frames: a text shown, hidden, shown again or
// destroyed after the first frame is drawn exactly while it is there.
TEST_F(WorldTexts, AreDrawnWhileTheyAreThereAndNeverAfter) {
    CameraLookingAtTheOrigin({0.0f, 0.0f, -2.0f});
    EXPECT_EQ(Covered(Draw(true)), 0);

    GameObject* sign = GameObject::Create("Sign");
    auto* text = sign->AddComponent<WorldText>();
    text->text = "OPEN";
    text->fontSize = 0.5f;
    EXPECT_GT(Covered(Draw(true)), 50);
    sign->SetActive(false);
    EXPECT_EQ(Covered(Draw(true)), 0);
    sign->SetActive(true);
    EXPECT_GT(Covered(Draw(true)), 50);
    Destroy(sign);
    engine_->Frame();
    EXPECT_EQ(Covered(Draw(true)), 0);
}

// One of everything a shader is built for: the sky, a lamp's light, a texture, an unlit and a
// see-through surface, an outline and a world text.
void BuildEveryKindOfDraw() {
    GameObject* eye = GameObject::Create("Eye");
    eye->AddComponent<Camera>()->clearFlags = Camera::ClearFlags::Skybox;
    eye->transform()->SetPosition({0.0f, 0.6f, -4.0f});
    eye->transform()->LookAt({0.0f, 0.3f, 0.0f});
    const auto box = Mesh::Box();
    auto place = [&](const char* name, Vector3 at, const Material& material) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
        go->AddComponent<MeshRenderer>()->Set(box, material);
        return go;
    };
    place("Lit", {-1.5f, 0.0f, 0.0f}, Material::Colored(Color(0.7f, 0.7f, 0.7f, 1.0f)));
    auto checks = std::make_shared<Texture>(4, 4, Color(0.9f, 0.8f, 0.2f, 1.0f));
    checks->filter = Texture::Filter::Point;
    for (int i = 0; i < 4; ++i) checks->SetPixel(i, i, Color(0.1f, 0.2f, 0.8f, 1.0f));
    checks->Apply();
    Material textured = Material::Colored(Color(1.0f));
    textured.mainTexture = checks;
    place("Textured", {0.0f, 0.0f, 0.5f}, textured);
    Material unlit = Material::Colored(Color(0.2f, 0.8f, 0.3f, 1.0f));
    unlit.unlit = true;
    place("Unlit", {1.5f, 0.0f, 0.0f}, unlit)->AddComponent<Outline>()->outlineWidth = 0.05f;
    place("Glass", {0.6f, 0.2f, -1.2f}, Material::Transparent(Color(0.2f, 0.4f, 1.0f, 0.5f)));
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition({-1.5f, 1.2f, -0.8f});
    auto* light = lamp->AddComponent<Light>();
    light->type = Light::Type::Point;
    light->range = 2.5f;
    light->intensity = 2.0f;
    GameObject* sign = GameObject::Create("Sign");
    sign->transform()->SetPosition({0.0f, 1.1f, 0.0f});
    sign->AddComponent<WorldText>()->text = "OPEN";
}

/// The scene drawn in a fresh context of the given kind; none when the driver will not make
/// such a context.
std::optional<std::vector<unsigned char>> DrawEveryKindIn(SDL_GLprofile profile, int major, int minor) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("contexts", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (!window) return std::nullopt;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        return std::nullopt;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth * kHeight * 4));
    {
        Engine engine;
        Screen::SetSize(kWidth, kHeight);
        RenderScale::Get().Choose(1.0f);
        BuildEveryKindOfDraw();
        Renderer renderer;
        std::string error;
        EXPECT_TRUE(renderer.Initialize(error)) << error;
        renderer.Render(kWidth, kHeight);
        glFinish();
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return pixels;
}

// The window falls back to an ES 3.0 context, the kind a browser gives too: every shader builds
// with the ES version line and draws the desktop context's picture.
TEST(GlContexts, AnEsContextDrawsThePictureOfTheDesktopOne) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const auto desktop = DrawEveryKindIn(SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
    ASSERT_TRUE(desktop) << SDL_GetError();
    const auto es = DrawEveryKindIn(SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
    if (!es) GTEST_SKIP() << "the driver makes no ES 3.0 context: " << SDL_GetError();

    int differing = 0;
    for (std::size_t i = 0; i < desktop->size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>((*desktop)[i + c]) - static_cast<int>((*es)[i + c])) > 8) {
                ++differing;
                break;
            }
    EXPECT_LE(differing, kWidth * kHeight / 200);
}

} // namespace

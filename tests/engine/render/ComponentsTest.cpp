#include "engine/core/Engine.hpp"
#include "engine/render/Gradient.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/render/RenderSettings.hpp"
#include "engine/render/Renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace engine;

namespace {

// One primitive to build. make is a function rather than a finished mesh, so the mesh is built
// inside the test and not while the parameter list is set up.
struct MeshCase {
    const char* name;
    std::function<std::shared_ptr<const Mesh>()> make;
    // Half the expected size per axis. The shapes are centred on the origin, so the bounds are
    // plus and minus this; a zero marks a flat shape.
    Vector3 halfExtents;
};

class MeshShapes : public ::testing::TestWithParam<MeshCase> {};

// Every primitive: its bounds match its parameters, all indices are valid, every triangle
// faces outward (its normal agrees with the vertex normals and points away from the centre),
// and normals are unit length.
TEST_P(MeshShapes, BoundsAndOutwardWinding) {
    const MeshCase& c = GetParam();
    auto mesh = c.make();
    ASSERT_TRUE(mesh);
    ASSERT_GT(mesh->triangleCount(), 0u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh->boundsMax()[axis], c.halfExtents[axis], 1e-4f) << c.name << " axis " << axis;
        EXPECT_NEAR(mesh->boundsMin()[axis], -c.halfExtents[axis], 1e-4f) << c.name << " axis " << axis;
    }
    const auto& v = mesh->vertices();
    const auto& idx = mesh->indices();
    const bool flat = c.halfExtents.x == 0.0f || c.halfExtents.y == 0.0f || c.halfExtents.z == 0.0f;
    int inward = 0, collapsed = 0;
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        const Vector3 a = v[idx[t]].position, b = v[idx[t + 1]].position, d = v[idx[t + 2]].position;
        if (a == b || b == d || d == a) ++collapsed;
        const Vector3 n = glm::cross(b - a, d - a);
        if (glm::length(n) < 1e-7f) continue; // a sliver along a seam
        const Vector3 centroid = (a + b + d) / 3.0f;
        const Vector3 vertexNormals = v[idx[t]].normal + v[idx[t + 1]].normal + v[idx[t + 2]].normal;
        if (glm::dot(n, vertexNormals) <= 0.0f) ++inward;
        if (!flat && glm::dot(n, centroid) <= 0.0f) ++inward;
    }
    EXPECT_EQ(inward, 0) << c.name;
    EXPECT_EQ(collapsed, 0) << c.name << ": triangles with two corners at one place (poles) are left out";
    for (const Vertex& vertex : v) EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-4f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Primitives, MeshShapes,
    ::testing::Values(MeshCase{"box", [] { return Mesh::Box({1, 2, 3}); }, {0.5f, 1.0f, 1.5f}},
                      MeshCase{"cylinder", [] { return Mesh::Cylinder(0.25f, 2.0f, 12); }, {0.25f, 1.0f, 0.25f}},
                      MeshCase{"sphere", [] { return Mesh::Sphere(0.5f, 16); }, {0.5f, 0.5f, 0.5f}},
                      MeshCase{"capsule", [] { return Mesh::Capsule(0.3f, 1.8f, 11); }, {0.3f, 0.9f, 0.3f}},
                      MeshCase{"short capsule", [] { return Mesh::Capsule(0.5f, 0.2f); }, {0.5f, 0.5f, 0.5f}},
                      MeshCase{"capsule, one ring an end", [] { return Mesh::Capsule(0.2f, 1.0f, 8, 1); }, {0.2f, 0.5f, 0.2f}},
                      MeshCase{"rounded box", [] { return Mesh::RoundedBox({2, 1, 0.5f}, 0.1f); }, {1.0f, 0.5f, 0.25f}},
                      MeshCase{"rounded box, radius too big", [] { return Mesh::RoundedBox({1, 1, 1}, 5.0f); },
                               {0.5f, 0.5f, 0.5f}},
                      MeshCase{"plane", [] { return Mesh::Plane({4, 2}); }, {2.0f, 0.0f, 1.0f}},
                      MeshCase{"quad", [] { return Mesh::Quad({1, 2}); }, {0.5f, 1.0f, 0.0f}}),
    [](const auto& testInfo) {
        std::string n = testInfo.param.name;
        std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

TEST(Mesh, FactoriesShareMeshesOfEqualParameters) {
    // Compares the pointers, so equal parameters must return the very same mesh object.
    EXPECT_EQ(Mesh::Box({1, 2, 3}), Mesh::Box({1, 2, 3}));
    EXPECT_NE(Mesh::Box({1, 2, 3}), Mesh::Box({1, 2, 4}));
    EXPECT_NE(Mesh::Sphere(0.5f, 8), Mesh::Sphere(0.5f, 16));
    EXPECT_NE(Mesh::Box()->id(), Mesh::Sphere()->id());
    // Faces point where the quad and plane promise.
    EXPECT_EQ(Mesh::Quad()->vertices()[0].normal, Vector3(0, 0, -1));
    EXPECT_EQ(Mesh::Plane()->vertices()[0].normal, Vector3(0, 1, 0));
}

// A mesh is facetted while every triangle's corners share one normal: hard-edged shapes are,
// rounded ones are not, nor is one triangle whose corners disagree.
TEST(Mesh, FacettedWhereEveryTriangleHasOneNormal) {
    const std::pair<std::shared_ptr<const Mesh>, bool> cases[] = {
        {Mesh::Box({1, 2, 3}), true},          {Mesh::Plane({4, 2}), true},
        {Mesh::Quad({1, 2}), true},            {Mesh::Sphere(0.5f, 8), false},
        {Mesh::Cylinder(0.25f, 2.0f, 6), false}, {Mesh::Capsule(0.3f, 1.8f, 6), false},
        {Mesh::RoundedBox({2, 1, 0.5f}, 0.1f), false},
        {std::make_shared<const Mesh>(std::vector<Vertex>{{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                                                          {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 1}, {0.6f, 0.8f, 0}}},
                                      std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3}),
         false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first->facetted(), cases[i].second) << "case " << i;
}

TEST(Mesh, OutOfRangeIndicesAndCollapsedTrianglesAreDropped) {
    Mesh mesh({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 0, 0}}}, {0, 1, 2, 0, 1, 7, 0, 1, 3, 2, 2, 0, 0, 2});
    // Kept: 0 1 2. Dropped: an index past the vertices, corners 1 and 3 at one place, a repeated
    // index, and the unfinished triangle at the end.
    ASSERT_EQ(mesh.triangleCount(), 1u);
    EXPECT_EQ(mesh.indices(), (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(Gradient, BlendsBetweenSortedKeysAndHoldsTheEnds) {
    Gradient g;
    // The colour keys arrive unsorted, at 1, 0.25 and 0.5. Colour and alpha have separate keys and
    // are blended separately.
    g.SetKeys({{Color(0, 0, 1, 1), 1.0f}, {Color(1, 0, 0, 1), 0.25f}, {Color(0, 1, 0, 1), 0.5f}},
              {{1.0f, 0.0f}, {0.0f, 1.0f}});
    struct Case { float t; Color expected; };
    // At 0.375, halfway from red at 0.25 to green at 0.5, the colour is (0.5, 0.5, 0) and alpha is
    // 1 - 0.375 = 0.625. Up to 0.25 red holds, though alpha is already falling.
    const Case cases[] = {
        {-1.0f, Color(1, 0, 0, 1)},      {0.0f, Color(1, 0, 0, 1)},      {0.25f, Color(1, 0, 0, 0.75f)},
        {0.375f, Color(0.5f, 0.5f, 0, 0.625f)}, {0.75f, Color(0, 0.5f, 0.5f, 0.25f)}, {2.0f, Color(0, 0, 1, 0)},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(g.Evaluate(c.t)[i], c.expected[i], 1e-5f) << "t=" << c.t << " ch " << i;

    // Fixed does not blend: a key's colour holds until the next key is reached, so 0.4 is still
    // red and 0.5 is already green.
    g.mode = Gradient::Mode::Fixed;
    EXPECT_EQ(Vector3(g.Evaluate(0.4f)), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3(g.Evaluate(0.5f)), Vector3(0, 1, 0));
    EXPECT_EQ(Gradient{}.Evaluate(0.3f), Color(1.0f));
}

TEST(Material, NamedPropertiesMapToFieldsAndTable) {
    Material m = Material::Colored(Color(0.2f, 0.3f, 0.4f, 1.0f));
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FALSE(m.HasProperty("_Exposure"));
    m.SetColor("_Color", Color(1.0f));
    EXPECT_EQ(m.color, Color(1.0f));
    // Setting an unknown name creates the property, while reading a missing float gives 0.
    m.SetColor("_Rim", Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(m.HasProperty("_Rim"));
    EXPECT_EQ(m.GetColor("_Rim"), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);

    auto sky = Material::Skybox();
    ASSERT_TRUE(sky->HasProperty("_Exposure"));
    sky->SetFloat("_Exposure", sky->GetFloat("_Exposure") * 1.5f);
    EXPECT_FLOAT_EQ(sky->GetFloat("_Exposure"), 1.5f);
    EXPECT_TRUE(Material::Transparent(Color(1, 1, 1, 0.5f)).transparent());
    Material pulse;
    pulse.pulsing = true;
    EXPECT_TRUE(pulse.transparent());
}

class RenderComponents : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(RenderComponents, RegistriesFollowActiveAndEnabled) {
    GameObject* go = GameObject::Create("Lamp");
    auto* light = go->AddComponent<Light>();
    auto* renderer = go->AddComponent<MeshRenderer>()->Set(Mesh::Box(), Material::Colored(Color(1.0f)));
    auto* outline = go->AddComponent<Outline>();
    EXPECT_EQ(Light::all().size(), 1u);
    EXPECT_EQ(Light::sun(), nullptr);
    // The type is changed after the light was registered, so sun() has to go by the current type
    // when called.
    light->type = Light::Type::Directional;
    EXPECT_EQ(Light::sun(), light);
    EXPECT_EQ(MeshRenderer::all().size(), 1u);

    outline->SetEnabled(false);
    EXPECT_TRUE(Outline::all().empty());
    go->SetActive(false);
    EXPECT_TRUE(Light::all().empty());
    EXPECT_TRUE(MeshRenderer::all().empty());
    go->SetActive(true);
    EXPECT_EQ(MeshRenderer::all().front(), renderer);
    Destroy(go);
    engine.Frame();
    EXPECT_TRUE(MeshRenderer::all().empty());
    EXPECT_TRUE(Light::all().empty());
}

TEST_F(RenderComponents, InstantiatedRendererOwnsItsMaterial) {
    GameObject* go = GameObject::Create("Template");
    go->AddComponent<MeshRenderer>()->Set(Mesh::Sphere(), Material::Colored(Color(0, 1, 0, 1)));
    GameObject* copy = Instantiate(go);
    auto* copied = copy->GetComponent<MeshRenderer>();
    copied->material.color = Color(1, 0, 0, 1); // tint the copy only
    EXPECT_EQ(go->GetComponent<MeshRenderer>()->material.color, Color(0, 1, 0, 1));
    EXPECT_EQ(copied->mesh, Mesh::Sphere());
}

TEST_F(RenderComponents, WorldBoundsFollowTransformAndBlendShapes) {
    GameObject* go = GameObject::Create("Shirt");
    go->transform()->SetPosition({1, 2, 3});
    // The unit box reaches 0.5 from its centre; doubled, that is 1 each way around (1, 2, 3).
    go->transform()->SetLocalScale({2, 2, 2});
    auto* skin = go->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = Mesh::Box({1, 1, 1});
    auto [lo, hi] = skin->WorldBounds();
    EXPECT_EQ(lo, Vector3(0, 1, 2));
    EXPECT_EQ(hi, Vector3(2, 3, 4));

    skin->blendShapeScales = {{1.0f, 0.2f, 1.0f}};
    // Weight runs from 0 to 100 and moves the scale from 1 towards the shape's 0.2: at 50, 1 +
    // (0.2 - 1) * 0.5 = 0.6.
    skin->SetBlendShapeWeight(0, 50.0f);
    EXPECT_FLOAT_EQ(skin->ShapeScale().y, 0.6f);
    skin->SetBlendShapeWeight(0, 250.0f);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 100.0f);
    skin->SetBlendShapeWeight(3, 10.0f); // unknown shape: ignored
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(3), 0.0f);
    std::tie(lo, hi) = skin->WorldBounds();
    // At the clamped weight of 100 the height is 1, times 0.2 from the shape, times 2 from the
    // transform, which is 0.4.
    EXPECT_NEAR(hi.y - lo.y, 0.4f, 1e-5f);
}

TEST_F(RenderComponents, BurstFliesFallsAndEnds) {
    GameObject* go = GameObject::Create("Confetti");
    auto* fx = go->AddComponent<ParticleEffect>();
    fx->burstCount = 20;
    fx->lifetimeSec = 1.0f;
    EXPECT_FALSE(fx->isPlaying());
    fx->Play();
    ASSERT_EQ(fx->particles().size(), 20u);
    engine.RunFor(0.2);
    for (const auto& p : fx->particles()) EXPECT_GT(p.position.y, 0.0f); // thrown upward
    EXPECT_TRUE(fx->isPlaying());
    engine.RunFor(1.5); // longest life is 1.3 s
    EXPECT_FALSE(fx->isPlaying());
}

TEST_F(RenderComponents, TrailRecordsOnlyWhileEmittingAndForgetsOldPoints) {
    GameObject* go = GameObject::Create("Item");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->timeSec = 0.5f;
    // One point is recorded per frame while the object moves. All ten survive only if the ten
    // frames take less than the 0.5 s a point lives.
    for (int i = 0; i < 10; ++i) {
        go->transform()->Translate({0.1f, 0, 0});
        engine.Frame();
    }
    EXPECT_EQ(trail->points().size(), 10u);
    trail->emitting = false;
    engine.RunFor(0.6);
    EXPECT_TRUE(trail->points().empty());
}

TEST_F(RenderComponents, SettingsBelongToTheRunningEngine) {
    RenderSettings::Get().ambientLight = Color(1, 0, 0, 1);
    ASSERT_TRUE(RenderSettings::Get().skybox);
    EXPECT_EQ(&RenderSettings::Get(), &engine.GetService<RenderSettings>());
    {
        Engine other;
        // While other lives, Get returns its settings, which start from the defaults instead of
        // the red set above.
        EXPECT_EQ(RenderSettings::Get().ambientLight, Color(0.45f, 0.45f, 0.5f, 1.0f));
    }
}

TEST(Renderer, FlushesMidFrameOnlyForARasteriserOnTheCpu) {
    struct Case {
        const char* glRenderer;
        bool cpu;
    };
    // LLVM in the name is not enough to tell: the radeonsi driver mentions it too but runs on a
    // graphics card. An empty name does not count as a CPU rasteriser.
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                          Case{"SwiftShader Device (Subzero)", true}, Case{"Mali-G78", false},
                          Case{"Adreno (TM) 640", false}, Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
                          Case{"", false}})
        EXPECT_EQ(Renderer::RasterisesOnTheCpu(c.glRenderer), c.cpu) << c.glRenderer;
}

} // namespace

/*
 * Checks that a camera's rays, screen points and matrices agree with one another, and how the main
 * camera is chosen. The fixture sets an 800 by 600 screen and a camera that is both moved and
 * rotated, so a mistake in the view transform cannot hide behind an identity matrix. Pixel
 * coordinates start at the bottom left, with y growing upward.
 */
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraFixture : public ::testing::Test {
protected:
    Engine engine;
    Camera* camera = nullptr;

    void SetUp() override {
        Screen::SetSize(800, 600);
        GameObject* go = GameObject::Create("Eye");
        go->transform()->SetPosition({1, 2, 3});
        go->transform()->SetEulerAngles({20, 30, 0});
        camera = go->AddComponent<Camera>();
    }
    // The size is set through a static call rather than on the engine, so it is put back for tests
    // that run later.
    void TearDown() override { Screen::SetSize(1920, 1080); }
};

TEST_F(CameraFixture, ScreenPointsAndWorldPointsRoundTrip) {
    const Vector2 pixels[] = {{400, 300}, {0, 0}, {800, 600}, {123, 456}};
    for (const Vector2& pixel : pixels) {
        const Ray ray = camera->ScreenPointToRay(pixel);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The distance of 7 is arbitrary: each point along the ray must project back to the pixel
        // it came from.
        const Vector3 back = camera->WorldToScreenPoint(ray.GetPoint(7.0f));
        EXPECT_NEAR(back.x, pixel.x, 0.05f);
        EXPECT_NEAR(back.y, pixel.y, 0.05f);
        EXPECT_GT(back.z, 0.0f);
    }
}

TEST_F(CameraFixture, CentreLooksForwardAndBottomLeftIsLowAndLeft) {
    const Transform* t = camera->transform();
    const Ray centre = camera->ScreenPointToRay({400, 300});
    EXPECT_NEAR(glm::dot(centre.direction, t->forward()), 1.0f, 1e-5f);
    // Rays start on the near plane, not at the camera's position. Only along the centre is that
    // distance equal to nearClipPlane.
    EXPECT_NEAR(glm::distance(centre.origin, t->position()), camera->nearClipPlane, 1e-4f);

    const Ray corner = camera->ScreenPointToRay({0, 0});
    EXPECT_LT(glm::dot(corner.direction, t->right()), 0.0f);
    EXPECT_LT(glm::dot(corner.direction, t->up()), 0.0f);
    // The top edge is half the vertical field of view above the centre.
    const Ray top = camera->ScreenPointToRay({400, 600});
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, centre.direction))), camera->fieldOfView * 0.5f, 1e-2f);
}

TEST_F(CameraFixture, ViewAndProjectionAgreeWithScreenPoints) {
    const Vector3 world = camera->ScreenPointToRay({200, 450}).GetPoint(5.0f);
    const Vector4 clip = camera->projectionMatrix() * camera->worldToCameraMatrix() * Vector4(world, 1.0f);
    const Vector3 ndc = Vector3(clip) / clip.w;
    // Normalised coordinates run from -1 to 1, so half the screen size scales them to pixels: x =
    // -0.5 gives 0.5 * 400 = 200, and y = 0.5 gives 1.5 * 300 = 450.
    EXPECT_NEAR((ndc.x + 1.0f) * 400.0f, 200.0f, 0.05f);
    EXPECT_NEAR((ndc.y + 1.0f) * 300.0f, 450.0f, 0.05f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
}

TEST_F(CameraFixture, MainPrefersTheTaggedEnabledCamera) {
    EXPECT_EQ(Camera::main(), camera) << "the only camera";
    GameObject* tagged = GameObject::Create("Player Camera");
    tagged->tag = "MainCamera";
    auto* main = tagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), main);
    // The choice has to follow each change of state: with the tagged camera disabled the untagged
    // one serves, and with that object inactive too there is none.
    main->SetEnabled(false);
    EXPECT_EQ(Camera::main(), camera);
    camera->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main->SetEnabled(true);
    EXPECT_EQ(Camera::main(), main);
}

} // namespace

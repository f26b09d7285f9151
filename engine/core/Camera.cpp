/*
 * Enabled cameras enter and leave one shared list through OnEnable and OnDisable, and main()
 * searches that list on each call. Pixels, rays and world points are converted with one model, the
 * tangent of half the vertical field of view widened by the aspect, so WorldToScreenPoint undoes
 * ScreenPointToRay. The two matrices are rebuilt on each call from the transform and the current
 * screen size.
 */
#include "engine/core/Camera.hpp"

#include "engine/core/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::vector<Camera*> g_cameras;
} // namespace

Ray::Ray(const Vector3& o, const Vector3& d) : origin(o) {
    const float length = glm::length(d);
    direction = length > 0.0f ? d / length : math::Forward;
}

Camera* Camera::main() {
    for (Camera* camera : g_cameras)
        if (camera->CompareTag("MainCamera")) return camera;
    return g_cameras.empty() ? nullptr : g_cameras.front();
}

const std::vector<Camera*>& Camera::allCameras() { return g_cameras; }

void Camera::OnEnable() {
    if (std::find(g_cameras.begin(), g_cameras.end(), this) == g_cameras.end()) g_cameras.push_back(this);
}

void Camera::OnDisable() { std::erase(g_cameras, this); }

float Camera::aspect() const {
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Ray Camera::ScreenPointToRay(Vector2 pixel) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Maps pixels to -1..1 across the screen: on a width of 800, x = 600 gives 2 * 600 / 800 - 1 =
    // 0.5.
    const float ndcX = 2.0f * pixel.x / static_cast<float>(Screen::width()) - 1.0f;
    const float ndcY = 2.0f * pixel.y / static_cast<float>(Screen::height()) - 1.0f;
    // Point on the plane one metre ahead, in the camera's own (+Z forward) axes.
    const Vector3 local(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f);
    const Transform* t = transform();
    const Vector3 world = t->rotation() * local;
    // `world` still has depth 1 along the view, so scaling it by nearClipPlane lands on the near
    // plane.
    return Ray(t->position() + world * nearClipPlane, world);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform* t = transform();
    const Vector3 local = glm::inverse(t->rotation()) * (world - t->position());
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point level with the camera has no projection, and the division below would blow up.
    if (std::abs(local.z) < 1e-6f) return Vector3(0.0f, 0.0f, local.z);
    const float ndcX = local.x / (local.z * tanHalf * aspect());
    const float ndcY = local.y / (local.z * tanHalf);
    return Vector3((ndcX + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
                   (ndcY + 1.0f) * 0.5f * static_cast<float>(Screen::height()), local.z);
}

Matrix4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    const Matrix4 cameraToWorld = glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    // Our +Z forward becomes the GPU's -Z forward.
    return glm::scale(Matrix4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

} // namespace engine

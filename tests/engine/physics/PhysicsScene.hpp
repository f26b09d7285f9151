/*
 * Builds a fresh engine for each test and fills it with named boxes, spheres and bodies through
 * one-line helpers. Each helper creates the object, places it, adds the collider and returns a raw
 * pointer for later edits; a body is a box with a Rigidbody added afterwards. Nothing is simulated
 * until a test advances the engine by a frame or through RunSeconds.
 */
#pragma once

// A small scene builder for the physics tests: an engine on the stepped clock
// and helpers that make boxes, spheres and bodies in one line.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/physics/SphereCollider.hpp"

#include <gtest/gtest.h>

#include <string>

namespace physics_test {

using namespace engine;

// The tolerance applies to each axis on its own, not to the distance between the points.
inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PhysicsScene : public ::testing::Test {
protected:
    // Declared before the engine, so it is constructed first and destroyed after it.
    LogCapture log;
    Engine engine;

    // The position is the centre: a unit box at z = 4 has its near face at 3.5.
    BoxCollider* Box(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.0f),
                     int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetPosition(position);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }

    SphereCollider* Sphere(const std::string& name, const Vector3& position, float radius = 0.5f) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        auto* sphere = go->AddComponent<SphereCollider>();
        sphere->radius = radius;
        return sphere;
    }

    /// A simulated (or kinematic) box body.
    Rigidbody* BodyBox(const std::string& name, const Vector3& position, const Vector3& size = Vector3(1.0f),
                       bool kinematic = false) {
        BoxCollider* box = Box(name, position, size);
        auto* rb = box->gameObject()->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        return rb;
    }

    /// A floor whose top is at y = 0.
    BoxCollider* Floor(float halfWidth = 20.0f) {
        // A half width of 20 gives a slab 40 by 40 and 1 thick.
        return Box("Floor", Vector3(0.0f, -0.5f, 0.0f), Vector3(2.0f * halfWidth, 1.0f, 2.0f * halfWidth));
    }

    void RunSeconds(double seconds) { engine.RunFor(seconds); }
};

} // namespace physics_test

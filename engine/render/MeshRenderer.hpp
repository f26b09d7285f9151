#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"

#include <memory>
#include <vector>

namespace engine {

/// Draws a mesh with its material at its object's transform, for cameras whose culling mask
/// has the object's layer. Switch drawing with SetEnabled (or by deactivating the object).
class MeshRenderer : public Component {
public:
    std::shared_ptr<const Mesh> mesh;
    Material material;
    /// A simpler mesh of the same shape drawn instead while the object looks small on screen
    /// (its bounding sphere's radius under `farBelowPixels` of the window's height); null: none.
    std::shared_ptr<const Mesh> farMesh;
    float farBelowPixels = 10.0f;
    FIELDS(mesh, material, farMesh, farBelowPixels)

    /// Sets mesh and material in one call (scene builders).
    MeshRenderer* Set(std::shared_ptr<const Mesh> m, const Material& mat) {
        mesh = std::move(m);
        material = mat;
        return this;
    }
    /// World-space bounding box corners (min, max) of the mesh under the object's transform.
    std::pair<Vector3, Vector3> WorldBounds() const;
    /// The mesh-space scale the renderer applies on top of the transform (blend shapes).
    virtual Vector3 ShapeScale() const { return Vector3(1.0f); }

    /// Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<MeshRenderer*>& all();

    void OnEnable() override;
    void OnDisable() override;
};

/// A mesh renderer with blend shapes. Each shape is a mesh-space scale the fully weighted
/// shape reaches (a folded shirt flattens in Y); weights run 0..100 and blend additively.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<Vector3> blendShapeScales; ///< one per shape
    FIELDS(mesh, material, farMesh, farBelowPixels, blendShapeScales, weights_)

    int blendShapeCount() const { return static_cast<int>(blendShapeScales.size()); }
    /// 0 for an unknown shape.
    float GetBlendShapeWeight(int index) const;
    /// Ignored (with a warning) for an unknown shape; kept within 0..100.
    void SetBlendShapeWeight(int index, float weight);
    Vector3 ShapeScale() const override;

private:
    std::vector<float> weights_;
};

} // namespace engine

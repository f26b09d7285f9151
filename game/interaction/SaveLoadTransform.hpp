#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <string>

namespace game {

/// On every movable object: keeps where it was set down (position, rotation, placed flag)
/// under keys built from the object's name, and puts it back there when the store starts.
class SaveLoadTransform : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> MeshRenderer; ///< tinted while held, carries the outline; may be empty
    std::string positionKey;                        ///< name + "_position", built at start
    std::string rotationKey;                        ///< name + "_rotation", built at start
    bool isPlaced = false;                          ///< set down at least once
    bool canCheck = false;                          ///< belongs to the store from the start (never counted as added)

    FIELDS(MeshRenderer, positionKey, rotationKey, isPlaced, canCheck)

    /// Builds the keys, reads the placed flag and moves the object to its stored place, if any.
    void Start() override;
    /// Stores the transform unless an object is being held (its place is not final).
    void OnApplicationQuit() override;
    /// Leaves the renderer untinted.
    void OnDestroy() override;

    /// Marks the object as set down (name + "IsInstantiatedShelfPlaced" = 1).
    void Save();
    /// Stores position and rotation and flushes the store at once.
    void SaveTransform();
    /// Stores position and rotation, leaving the flush to the caller.
    void WriteTransform();

    /// Key of the placed flag for an object named `objectName`.
    static std::string PlacedKey(const std::string& objectName) { return objectName + "IsInstantiatedShelfPlaced"; }

private:
    void BuildKeys();
    void Restore();
};

} // namespace game

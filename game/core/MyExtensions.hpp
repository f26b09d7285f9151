#pragma once

#include "engine/core/Engine.hpp"

#include <iterator>
#include <vector>

namespace game {

struct MyExtensions {
    /// Every T on every object, active or not, of every loaded scene: scene by
    /// scene, root by root, each root depth first.
    template <class T>
    static std::vector<T*> FindAllTypes() {
        std::vector<T*> found;
        for (int i = 0; i < engine::SceneManager::sceneCount(); ++i)
            for (engine::GameObject* root : engine::SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
                if (root->IsDestroyed()) continue;
                auto part = root->GetComponentsInChildren<T>(true);
                found.insert(found.end(), part.begin(), part.end());
            }
        return found;
    }

    /// A new list with the elements of `array` in order.
    template <class Range>
    static auto ToList(const Range& array) {
        using Element = std::decay_t<decltype(*std::begin(array))>;
        return std::vector<Element>(std::begin(array), std::end(array));
    }
};

} // namespace game

#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"

#include <string_view>

namespace test {

/// The live object at "Root/Child/…" among the engine's scene roots, or null.
inline engine::GameObject* FindByPath(engine::Engine& engine, std::string_view path) {
    const std::size_t slash = path.find('/');
    engine::GameObject* root = nullptr;
    engine.ForEachRoot([&](engine::GameObject* r) {
        if (!root && !r->IsDestroyed() && r->name == path.substr(0, slash)) root = r;
    });
    if (!root || slash == std::string_view::npos) return root;
    engine::Transform* child = root->transform()->Find(path.substr(slash + 1));
    return child ? child->gameObject() : nullptr;
}

} // namespace test

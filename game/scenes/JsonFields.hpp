#pragma once

#include "engine/core/Math.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace game::json_fields {

// Readers of one member of a content file's JSON object. Each leaves `out` as it is when the
// member is absent or of another type, so a file may leave out whatever keeps its default.
void Read(const nlohmann::json& object, const char* key, float& out);
void Read(const nlohmann::json& object, const char* key, int& out);
void Read(const nlohmann::json& object, const char* key, bool& out);
void Read(const nlohmann::json& object, const char* key, std::string& out);
/// A list of three numbers.
void Read(const nlohmann::json& object, const char* key, engine::Vector3& out);
/// Three numbers as a vector; false (and `out` unchanged) for anything else.
bool ToVector(const nlohmann::json& value, engine::Vector3& out);

/// A list of numbers, taken only when every entry is one.
template <class T>
void ReadList(const nlohmann::json& object, const char* key, std::vector<T>& out) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return;
    std::vector<T> values;
    for (const nlohmann::json& n : *it) {
        if (!n.is_number()) return;
        values.push_back(n.get<T>());
    }
    out = std::move(values);
}

/// The member object `key`, or an empty object when there is none.
const nlohmann::json& Section(const nlohmann::json& doc, const char* key);

} // namespace game::json_fields

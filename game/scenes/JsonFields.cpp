/*
 * Reads optional members of JSON content into values that already hold their defaults. Every
 * reader checks presence and type before it assigns, so an unsuitable member changes nothing and
 * raises no error.
 */
#include "game/scenes/JsonFields.hpp"

namespace game::json_fields {

using nlohmann::json;

void Read(const json& object, const char* key, float& out) {
    if (auto it = object.find(key); it != object.end() && it->is_number()) out = it->get<float>();
}
void Read(const json& object, const char* key, int& out) {
    // Stricter than the float reader: 3 is taken, but 3.0 is stored as a floating-point number and
    // ignored.
    if (auto it = object.find(key); it != object.end() && it->is_number_integer()) out = it->get<int>();
}
void Read(const json& object, const char* key, bool& out) {
    if (auto it = object.find(key); it != object.end() && it->is_boolean()) out = it->get<bool>();
}
void Read(const json& object, const char* key, std::string& out) {
    if (auto it = object.find(key); it != object.end() && it->is_string()) out = it->get<std::string>();
}
bool ToVector(const json& value, engine::Vector3& out) {
    if (!value.is_array() || value.size() != 3) return false;
    // All entries are checked before the assignment, so a bad third number cannot leave a
    // half-written vector.
    for (const json& n : value)
        if (!n.is_number()) return false;
    out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
    return true;
}
void Read(const json& object, const char* key, engine::Vector3& out) {
    if (auto it = object.find(key); it != object.end()) ToVector(*it, out);
}

const json& Section(const json& doc, const char* key) {
    // Static because a reference to it is returned and must outlive the call.
    static const json empty = json::object();
    auto it = doc.find(key);
    return it != doc.end() && it->is_object() ? *it : empty;
}

} // namespace game::json_fields

#include "game/scenes/JsonFields.hpp"

#include "engine/core/Log.hpp"

#include <cmath>
#include <cstdio>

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

namespace {

std::string Number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

void Report(const Place& at, const char* key, const std::string& value, const std::string& why) {
    engine::Log::Error(at.file + ": \"" + at.Key(key) + "\" = " + value + " " + why);
}

/// The member as a number within [lowest, highest]; false when it is absent or not a number.
bool Bounded(const json& object, const Place& at, const char* key, double lowest, double highest, double& value) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return false;
    value = it->get<double>();
    if (value > highest) {
        Report(at, key, it->dump(), "is above its bound " + Number(highest) + "; using " + Number(highest));
        value = highest;
    } else if (value < lowest) {
        Report(at, key, it->dump(), "is below its bound " + Number(lowest) + "; using " + Number(lowest));
        value = lowest;
    }
    return true;
}

} // namespace

void ReadCount(const json& object, const Place& at, const char* key, int& out, int lowest, int highest) {
    auto it = object.find(key);
    if (it != object.end() && it->is_number() && !it->is_number_integer() && std::trunc(it->get<double>()) != it->get<double>()) {
        Report(at, key, it->dump(), "is not a whole number (from " + Number(lowest) + " to " + Number(highest) +
                                        "); keeping " + Number(out));
        return;
    }
    double value = 0.0;
    if (Bounded(object, at, key, lowest, highest, value)) out = static_cast<int>(value);
}

void ReadSize(const json& object, const Place& at, const char* key, float& out, float lowest, float highest) {
    double value = 0.0;
    if (Bounded(object, at, key, lowest, highest, value)) out = static_cast<float>(value);
}

bool ListFits(const Place& at, const char* key, std::size_t count, std::size_t highest) {
    if (count <= highest) return true;
    Report(at, key, "a list of " + std::to_string(count), "is longer than its bound " + std::to_string(highest) +
                                                              "; the first " + std::to_string(highest) + " are used");
    return false;
}

} // namespace game::json_fields

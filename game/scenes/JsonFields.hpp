#pragma once

#include "engine/core/Math.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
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

/// The member object `key`, or an empty object when there is none.
const nlohmann::json& Section(const nlohmann::json& doc, const char* key);

/// Where a member is read from, for error lines: the file and its section ("" at the top level).
struct Place {
    std::string file;
    std::string section;

    /// "section.key", or "key" at the top level.
    std::string Key(const char* key) const { return section.empty() ? key : section + "." + key; }
};

/// A count (a number of things the game makes) from `lowest` to `highest`. Out of range it takes
/// the nearer bound, and a value that is no whole number leaves `out` as it is; either way with
/// one error line naming the file, the key, the value and the bound.
void ReadCount(const nlohmann::json& object, const Place& at, const char* key, int& out, int lowest, int highest);
/// A size in metres from `lowest` to `highest`, bounded as ReadCount bounds counts.
void ReadSize(const nlohmann::json& object, const Place& at, const char* key, float& out, float lowest, float highest);
/// True when a list of `count` entries under `key` may be read whole; else one error line, and
/// the reader takes the first `highest` entries.
bool ListFits(const Place& at, const char* key, std::size_t count, std::size_t highest);

/// A list of numbers, taken only when every entry is one, and at most `highest` of them (one
/// error line beyond).
template <class T>
void ReadList(const nlohmann::json& object, const Place& at, const char* key, std::vector<T>& out, std::size_t highest) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return;
    ListFits(at, key, it->size(), highest);
    std::vector<T> values;
    for (const nlohmann::json& n : *it) {
        if (values.size() == highest) break;
        if (!n.is_number()) return;
        values.push_back(n.get<T>());
    }
    out = std::move(values);
}

} // namespace game::json_fields

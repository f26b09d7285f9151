#pragma once

// A readable listing of everything in a key-value store, for `--dump-save`.

#include "engine/platform/KeyValueStore.hpp"

#include <string>

namespace engine {

/// Every stored key, sorted by key, one line each: key, tab, type ("int", "float"
/// or "string"), tab, value, line feed. Floats are written in the shortest form
/// that reads back to the same float (0.1, not 0.10000000149011612); in keys and
/// strings a backslash, tab, carriage return and line feed are written as \\, \t,
/// \r and \n, so every entry stays on its line. An empty store gives "".
std::string FormatSaveDump(const KeyValueStore& store);

} // namespace engine

#pragma once

// Moving a save file, or a write-ahead log that is not its own, out of the way without
// losing it: the new name sits beside the old one and says why and when.

#include <filesystem>
#include <string>

namespace engine {

/// Moves `file` and its SQLite side files to a fresh "<name>.corrupt-<UTC stamp>" beside it;
/// an empty side file holds nothing and is removed instead. Returns the new name of the
/// main file, or an empty path with `error` set.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& error);

/// Moves the write-ahead log `log` to a fresh "<name>.foreign-<UTC stamp>" beside it.
/// Returns the new name, or an empty path with `error` set.
std::filesystem::path MoveLogAside(const std::filesystem::path& log, std::string& error);

} // namespace engine

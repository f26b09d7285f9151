#pragma once

#include "app/CommandLine.hpp"

#include <iosfwd>

namespace app {

/// Runs the game as the options say and returns the process exit code:
/// 0 done, 1 a playtest line failed, 2 bad options, an unusable data folder or save
/// file, 3 --dump-save found no save file.
int Run(const Options& options, std::ostream& out, std::ostream& err);

/// Asks a running game to save and stop at the end of the frame (signal handlers).
void RequestStop();

} // namespace app

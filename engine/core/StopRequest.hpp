#pragma once

// A request to stop the program, raised by Ctrl-C or a polite kill. The frame loop
// quits at the end of the frame it was raised in; work that can run long inside one
// frame (building a scene, rebuilding saved furniture) checks it between steps and
// cuts itself short, so a stop never waits for a long load to finish.

namespace engine {

class StopRequest {
public:
    /// Raises the request; safe to call from a signal handler.
    static void Raise() noexcept;
    /// True once raised, until Clear.
    static bool Raised() noexcept;
    /// Drops the request (a new run starts).
    static void Clear() noexcept;
};

} // namespace engine

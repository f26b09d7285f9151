#pragma once

namespace engine {

/// Tells the C allocator to keep the memory a frame frees for the next frame instead of giving
/// it back to the system and faulting it in again (hundreds of page faults a frame otherwise).
/// Call once at start-up, before the first frame; does nothing where the allocator has no such
/// setting.
void KeepFreedMemoryForFrames();

} // namespace engine

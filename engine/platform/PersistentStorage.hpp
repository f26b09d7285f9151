#pragma once

namespace engine {

/// Where the data folder's files are kept beyond the process. On the desktop the file system
/// keeps every write. In a browser the folder lives in the page's memory, and its files are
/// copied into the browser's persistent storage (IndexedDB): at most a second after they
/// changed, and at once when asked, each copy one consistent picture of the folder between two
/// frames, so a killed browser loses at most the last second of play.
struct PersistentStorage {
    /// The data folder's files changed (a frame's commit wrote).
    static void Changed();
    /// Starts a copy of what changed now, without waiting for it to land (the page is being
    /// hidden or closed).
    static void Keep();
};

} // namespace engine

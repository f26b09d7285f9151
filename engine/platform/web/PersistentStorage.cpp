// The page's side of the data folder's copy into IndexedDB lives in the site's storage.js (the
// mount, the copy before the game starts, the timer); the game only says when to copy.

#include "engine/platform/PersistentStorage.hpp"

#include <emscripten/emscripten.h>

namespace engine {
namespace {

EM_JS(void, MarkStorageChanged, (), {
    if (Module.persistentStorage) Module.persistentStorage.changed();
});

EM_JS(void, KeepStorageNow, (), {
    if (Module.persistentStorage) Module.persistentStorage.keep();
});

} // namespace

void PersistentStorage::Changed() { MarkStorageChanged(); }
void PersistentStorage::Keep() { KeepStorageNow(); }

} // namespace engine

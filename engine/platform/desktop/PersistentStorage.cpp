// The desktop's files are kept by the file system as they are written: nothing to hand on.

#include "engine/platform/PersistentStorage.hpp"

namespace engine {

void PersistentStorage::Changed() {}
void PersistentStorage::Keep() {}

} // namespace engine

#pragma once

// Button is declared with the other selectables.
#include "engine/ui/Selectable.hpp"

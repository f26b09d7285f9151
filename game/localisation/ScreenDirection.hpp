#pragma once

#include "game/localisation/CurrentLanguage.hpp"

namespace game {

/// True for a language read from right to left (Arabic).
bool ReadsRightToLeft(CurrentLanguage language);

/// Lays every canvas of the running engine out the way `language` reads: mirrored for Arabic,
/// as a right-to-left screen is (the parts that keep their sides fix their own direction).
void ApplyScreenDirection(CurrentLanguage language);

} // namespace game

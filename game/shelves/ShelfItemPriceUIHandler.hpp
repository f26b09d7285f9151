#pragma once

#include "engine/core/GameObject.hpp"

namespace game {

/// The price panel of a shelf's price tag. Declared so the HUD can hold it; the panel's
/// fields and operations come with price setting.
class ShelfItemPriceUIHandler : public engine::Component {};

} // namespace game

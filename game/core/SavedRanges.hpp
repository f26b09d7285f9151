#pragma once

// The ranges the game's saved numbers must lie in before they drive play. Values
// outside them only come from an edited or damaged save; the reader then uses its
// default and logs one error line (engine::SaneRange).

#include "engine/platform/SaneRange.hpp"
#include "game/core/ProductAmounts.hpp"

#include <string_view>

namespace game::SavedRanges {

/// "Cash" in dollars: play never takes it below 0; past a billion a float no longer holds dollars.
inline constexpr engine::SaneRange<float> Cash{0.0f, 1.0e9f};
/// "MusicLevel" and "SoundLevel": 0 silent, 1 full.
inline constexpr engine::SaneRange<float> Volume{0.0f, 1.0f};
/// A box or item price in dollars.
inline constexpr engine::SaneRange<float> Price{0.0f, 1.0e6f};
/// A delivery countdown, in ticks: at most a day of seconds.
inline constexpr engine::SaneRange<float> DeliveryTime{0.0f, 86400.0f};

/// Checks the float fields of a product record read from the save under `key`. A bad one
/// takes the catalogue's value for the product's type (0 when the catalogue has none), with
/// one error line naming `key` and the field.
void CheckProduct(std::string_view key, ProductAmounts& product);

} // namespace game::SavedRanges

#pragma once

// The ranges the game's saved numbers must lie in before they drive play. Values
// outside them only come from an edited or damaged save; the reader then uses its
// default and logs one error line (engine::SaneRange).

#include "engine/platform/SaneRange.hpp"
#include "game/core/ProductAmounts.hpp"

#include <cstddef>
#include <cstdint>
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

/// Boxes of one pending delivery line: a laptop row orders at most ten.
inline constexpr engine::SaneRange<std::int32_t> BoxesPerLine{0, 10};
/// Light to end a delivery's countdown at once.
inline constexpr engine::SaneRange<std::int32_t> LightPrice{0, 10000};
/// Lines "PendingDeliveries" may hold, counting down or with boxes still to use: four times a
/// full cart of ten lines, far past what a player keeps waiting; each line is at most ten boxes.
inline constexpr std::size_t PendingLines = 40;

/// Checks the float fields of a product record read from the save under `key`. A bad one
/// takes the catalogue's value for the product's type (0 when the catalogue has none), with
/// one error line naming `key` and the field.
void CheckProduct(std::string_view key, ProductAmounts& product);

/// Checks a pending delivery line read from the save under `key`, and `usedBoxes`, the boxes of
/// it used so far: the box count is taken into BoxesPerLine and the used count into
/// [0, boxes]; prices and the light price as CheckProduct does. The remaining ticks may be
/// below 0 (the countdown has ended: read as 0); past a day, or not a number, they become the
/// catalogue's time for that many boxes. Each bad value gives one error line.
void CheckPendingLine(std::string_view key, ProductAmounts& line, std::int32_t& usedBoxes);

} // namespace game::SavedRanges

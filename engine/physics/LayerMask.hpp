#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// A set of the 32 object layers, one bit per layer. Layers 0 "Default",
/// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water" and 5 "UI" are named from
/// the start; the game names the others it uses (SetLayerName).
struct LayerMask {
    std::uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t bits) : value(bits) {}
    constexpr operator std::uint32_t() const { return value; }
    /// True when `layer` (0-31) is in the set.
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && ((value >> layer) & 1u) != 0;
    }

    /// The layer of that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    /// The name of a layer; empty when unnamed or out of range.
    static std::string LayerToName(int layer);
    /// Names a layer (0-31); an empty name clears it. Out-of-range layers are refused with an error.
    static void SetLayerName(int layer, std::string name);
    /// The mask of the named layers; unknown names add nothing.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static std::uint32_t GetMask(Names... names) {
        return GetMask({std::string_view(names)...});
    }
};

} // namespace engine

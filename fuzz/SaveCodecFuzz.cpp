// Any bytes as a stored record or list of records. Decoding either fails with a reason or
// gives a record whose encoding reads back to the same encoding.
#include "game/core/CustomerDemand.hpp"
#include "game/core/CustomerState.hpp"
#include "game/core/PaymentState.hpp"
#include "game/core/ProductAmounts.hpp"
#include "game/core/SaveCodec.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// Every kind of field the codec reads: nested records, lists of them and of references,
/// enumerations, each integer width the saved records use.
struct Everything {
    bool flag = false;
    std::int32_t count = 0;
    std::int64_t big = 0;
    std::uint8_t small = 0;
    float price = 0.0f;
    std::string name;
    game::ProductAmounts product;
    std::vector<game::CustomerDemand> demands;
    std::vector<engine::Ref<engine::Sprite>> sprites;
    std::vector<std::vector<std::int32_t>> grid;
    game::PaymentState payment = game::PaymentState::cash;
    game::CustomerState state = game::CustomerState::none;

    FIELDS(flag, count, big, small, price, name, product, demands, sprites, grid, payment, state)
};

template <class T, class Decode>
void CheckDecoding(std::string_view text, Decode decode) {
    auto first = decode(text);
    if (!first.ok()) {
        if (first.error.empty() && !text.empty()) __builtin_trap(); // a failure must say why
        return;
    }
    const std::string encoded = [&] {
        if constexpr (std::is_same_v<T, std::vector<game::ProductAmounts>>)
            return game::SaveCodec::EncodeList(*first.value);
        else
            return game::SaveCodec::Encode(*first.value);
    }();
    auto second = decode(encoded);
    if (!second.ok()) __builtin_trap();
    const std::string again = [&] {
        if constexpr (std::is_same_v<T, std::vector<game::ProductAmounts>>)
            return game::SaveCodec::EncodeList(*second.value);
        else
            return game::SaveCodec::Encode(*second.value);
    }();
    if (again != encoded) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckDecoding<Everything>(text, [](std::string_view t) { return game::SaveCodec::Decode<Everything>(t); });
    CheckDecoding<std::vector<game::ProductAmounts>>(
        text, [](std::string_view t) { return game::SaveCodec::DecodeList<game::ProductAmounts>(t); });
    return 0;
}

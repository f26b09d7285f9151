#pragma once

// One reflection mechanism for components and plain records: a class lists its
// fields once, in declared order, with FIELDS(a, b, c). The list drives copying
// by Instantiate, the record JSON of the save codec and the debug inspector.

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::detail {

/// Splits the stringised argument list "a, b, c" into its names at compile time.
template <std::size_t N>
consteval auto SplitFieldNames(std::string_view list) {
    std::array<std::string_view, N> names{};
    std::size_t index = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i == list.size() || list[i] == ',') {
            std::string_view name = list.substr(start, i - start);
            while (!name.empty() && (name.front() == ' ' || name.front() == '\n' || name.front() == '\t'))
                name.remove_prefix(1);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\n' || name.back() == '\t'))
                name.remove_suffix(1);
            if (index < N) names[index++] = name;
            start = i + 1;
        }
    }
    return names;
}

consteval std::size_t CountFieldNames(std::string_view list) {
    std::size_t n = 1;
    for (char c : list)
        if (c == ',') ++n;
    return n;
}

} // namespace engine::detail

/// Declares the reflected fields of a component or record, in declared order.
#define FIELDS(...)                                                                                   \
    auto FieldRefs() { return std::tie(__VA_ARGS__); }                                                \
    auto FieldRefs() const { return std::tie(__VA_ARGS__); }                                          \
    static constexpr auto FieldNames() {                                                              \
        return ::engine::detail::SplitFieldNames<::engine::detail::CountFieldNames(#__VA_ARGS__)>(#__VA_ARGS__); \
    }

namespace engine {

/// True for classes that declared FIELDS(...).
template <class T>
concept Reflected = requires(T& value) { value.FieldRefs(); };

/// Calls visit(name, field) for every reflected field of `value`, in declared order.
template <class T, class Visitor>
    requires Reflected<std::remove_cvref_t<T>>
void VisitFields(T&& value, Visitor&& visit) {
    constexpr auto names = std::remove_cvref_t<T>::FieldNames();
    auto refs = value.FieldRefs();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (visit(names[I], std::get<I>(refs)), ...);
    }(std::make_index_sequence<names.size()>{});
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

} // namespace engine

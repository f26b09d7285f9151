#pragma once

// Names for the cases of parameterised tests: GoogleTest takes letters, digits and underscores
// only, and CTest shows the name as it is, so it must read well and stay the same build to build.

#include <cctype>
#include <string>
#include <string_view>

namespace test {

/// A case's description as a parameter name: its words run together, each capitalised, with
/// everything but letters and digits dropped ("a new player's 100" -> "ANewPlayers100").
inline std::string CaseName(std::string_view words) {
    std::string name;
    bool wordStart = true;
    for (const char c : words) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            name += wordStart ? static_cast<char>(std::toupper(u)) : c;
            wordStart = false;
        } else if (c != '\'') {
            wordStart = true; // an apostrophe stays inside its word
        }
    }
    return name;
}

} // namespace test

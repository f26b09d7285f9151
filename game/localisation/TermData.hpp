#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace game {

/// One term's cells, one slot per header column; slot 0 is the key (the English text). A slot
/// past the end of a short row holds no text, which is not the same as an empty cell.
using TranslationRow = std::vector<std::optional<std::string>>;

/// Holder of the parsed sheet's table type.
struct TermData {
    struct Terms {
        /// Every header cell, entered once with the value 0 (nothing reads the values).
        std::unordered_map<std::string, int> languageIndicies;
        /// Key text -> slots, in the order the keys were first filed; a later row with the same
        /// key replaces the slots in place.
        std::vector<std::pair<std::string, TranslationRow>> termTranslations;

        /// Files `row` under `key`, replacing an earlier row with that key.
        void SetTerm(const std::string& key, TranslationRow row);
        /// The slots filed under `key`, or null.
        const TranslationRow* FindTerm(std::string_view key) const;

    private:
        std::unordered_map<std::string, std::size_t> termIndex_;
    };
};

} // namespace game

/*
 * Pairs a vector in first-filed order with a key-to-position map, so a replaced row keeps its
 * place.
 */
#include "game/localisation/TermData.hpp"

namespace game {

void TermData::Terms::SetTerm(const std::string& key, TranslationRow row) {
    auto [it, inserted] = termIndex_.try_emplace(key, termTranslations.size());
    if (inserted) termTranslations.emplace_back(key, std::move(row));
    else termTranslations[it->second].second = std::move(row);
}

// A later SetTerm with a new key can move the rows, so don't hold on to the pointer.
const TranslationRow* TermData::Terms::FindTerm(std::string_view key) const {
    auto it = termIndex_.find(std::string(key));
    return it == termIndex_.end() ? nullptr : &termTranslations[it->second].second;
}

} // namespace game

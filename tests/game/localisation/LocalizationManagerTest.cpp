/*
 * Pins down the built-in translation tables, which are looked up by a key that is mostly the
 * English text itself and sometimes an id. A key that is not found comes back as it was given, so
 * callers get some text in any case. Arabic is stored unshaped and passes through the shaper on
 * its way out, while StoredArabic gives the raw entry. GetTranslation chooses between the tables
 * by the saved language index.
 */
#include "game/localisation/LocalizationManager.hpp"

#include "engine/platform/ArabicShaper.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using game::LocalizationManager;

namespace {

TEST(LocalizationManager, EnglishChangesOnlyTheTutorialIdsAndAMisspeltKey) {
    EXPECT_EQ(LocalizationManager::GetEnglishTranslation("Milk"), "Milk");
    EXPECT_EQ(LocalizationManager::GetEnglishTranslation("delivery_tutorial"),
              "Now you need to go outside and wait till delivery is completed.\nYou can speed up using lighting.");
    EXPECT_EQ(LocalizationManager::GetEnglishTranslation("shop_open_close_tutorial"), "Let's open your market.");
    // The key stays as the laptop's instruction carries it; the player reads it spelt right.
    EXPECT_EQ(LocalizationManager::GetEnglishTranslation("Order your products form here."),
              "Order your products from here.");
    int changed = 0;
    for (std::size_t i = 0; i < LocalizationManager::KeyCount(); ++i) {
        const std::string key(LocalizationManager::KeyAt(i));
        // The comparison adds 1 for a key whose English text differs from the key and 0 otherwise.
        changed += LocalizationManager::GetEnglishTranslation(key) != key;
    }
    // This count includes the misspelt key. A new key with a different English text has to raise
    // it.
    EXPECT_EQ(changed, 8);
}

TEST(LocalizationManager, HasSixtyNineDistinctKeys) {
    std::set<std::string> keys;
    for (std::size_t i = 0; i < LocalizationManager::KeyCount(); ++i) keys.emplace(LocalizationManager::KeyAt(i));
    EXPECT_EQ(LocalizationManager::KeyCount(), 69u);
    // The set drops repeats, so a key entered twice would leave it smaller than KeyCount.
    EXPECT_EQ(keys.size(), 69u);
}

TEST(LocalizationManager, PortugueseTable) {
    struct Row {
        const char* key;
        const char* portuguese;
    };
    // Mixes words spelt alike in both languages, accented words, whole sentences and an id whose
    // text has a line break. The key is printed on failure to tell the rows apart.
    for (const Row& row : {Row{"Cereal", "Cereal"}, Row{"Penne", "Penne"}, Row{"Water", "Água"},
                           Row{"Open your shop.", "Abra sua loja."}, Row{"Sugar", "Açúcar"},
                           Row{"computer_tutorial", "Bem-vindo ao seu supermercado.\nAgora vá para o seu laptop."}})
        EXPECT_EQ(LocalizationManager::GetPortugueseTranslation(row.key), row.portuguese) << row.key;
}

TEST(LocalizationManager, ArabicIsShapedOnTheWayOut) {
    const std::string shelf = LocalizationManager::GetArabicTranslation("Shelf");
    EXPECT_EQ(shelf, engine::ArabicShaper::Shape("رف"));
    // Reh never joins the letter after it, so both stay isolated; visual order puts feh first.
    EXPECT_EQ(shelf, "\xEF\xBB\x91\xEF\xBA\xAD") << "U+FED1 U+FEAD";
    // Hand-checked: beh final, yeh medial, lam medial, hah initial, left to right.
    EXPECT_EQ(LocalizationManager::GetArabicTranslation("Milk"), "\uFE90\uFEF4\uFEE0\uFEA3");
    const std::string tutorial = LocalizationManager::GetArabicTranslation("computer_tutorial");
    EXPECT_NE(tutorial.find('\n'), std::string::npos) << "the line break is kept";
    EXPECT_FALSE(engine::ArabicShaper::ContainsArabicLetters(tutorial)) << "every letter is shaped";
}

TEST(LocalizationManager, UnknownKeysComeBackUnchangedAndUnshaped) {
    EXPECT_EQ(LocalizationManager::GetArabicTranslation("milk"), "milk");
    // This is an Arabic value, not a key, with a space added. It comes back byte for byte, so the
    // shaper is skipped when the lookup fails.
    EXPECT_EQ(LocalizationManager::GetArabicTranslation("رف "), "رف ") << "keys match whole texts only";
    EXPECT_EQ(LocalizationManager::GetPortugueseTranslation("Milk "), "Milk ");
    EXPECT_EQ(LocalizationManager::GetEnglishTranslation(""), "");
}

TEST(LocalizationManager, TrailingSpacesOfTheTablesAreKept) {
    for (const char* key : {"Black T-Shirt", "Blue T-Shirt", "Red Shirt", "Yellow Shirt"}) {
        const std::string_view stored = LocalizationManager::StoredArabic(key);
        // Stops here for a missing key, because calling back() on an empty view is undefined.
        ASSERT_FALSE(stored.empty()) << key;
        EXPECT_EQ(stored.back(), ' ') << key;
    }
    EXPECT_EQ(LocalizationManager::StoredArabic("Blue T-Shirt"), "قتي شيرت أزرق ");
}

TEST(LocalizationManager, ChoosesTheTableByLanguageIndex) {
    EXPECT_EQ(LocalizationManager::GetTranslation("Milk", 2), "Leite");
    EXPECT_EQ(LocalizationManager::GetTranslation("Milk", 1), LocalizationManager::GetArabicTranslation("Milk"));
    // Index 0 and the indices outside the tables give the English text, so a bad saved index still
    // shows something readable.
    for (int other : {0, 3, -1, 99}) EXPECT_EQ(LocalizationManager::GetTranslation("Milk", other), "Milk") << other;
}

} // namespace

// The project's own translation sheet, as a fresh install downloads it through a file URL.

#include "engine/core/Log.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "game/localisation/CSVDownloader.hpp"
#include "game/localisation/SheetParser.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadSheet() {
    // Binary mode keeps carriage returns as they are on every platform, so the check for '\r'
    // further down sees what the file really holds. If the file cannot be opened, the result is an
    // empty string.
    std::ifstream file(SUPERMARKET_SOURCE_DIR "/content/sheet/spreadsheets/d/local/export", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::vector<std::string>> Rows(const std::string& sheet) {
    const int equals = game::CSVDownloader::ExtractEqualsIndex(sheet);
    EXPECT_GE(equals, 1) << "the sheet starts with a version and '='";
    std::vector<std::vector<std::string>> rows;
    // Parsing starts just after the '='. Were the index -1, the cast plus one would wrap to 0 and
    // the whole text would be parsed, so substr stays in range although the expectation above does
    // not stop the function.
    game::SheetParser parser(sheet.substr(static_cast<std::size_t>(equals) + 1));
    while (parser.ReadRows([&](const std::vector<std::string>& cells, int) { rows.push_back(cells); })) {
    }
    // Anything left in these two is a cell or row that was begun but never filed.
    EXPECT_TRUE(parser.currEntry.empty() && parser.currLineEntries.empty()) << "the last row ends with a line feed";
    return rows;
}

TEST(TranslationSheet, EveryRowHasAllThreeLanguages) {
    const auto rows = Rows(ReadSheet());
    // An ASSERT, because rows[0] is read next.
    ASSERT_GT(rows.size(), 50u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"English", "Arabic", "Portuguese"}));
    std::set<std::string> keys;
    // Starts after the header, whose second cell is the English word "Arabic" and would fail the
    // Arabic letter check.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Stops the test on a short row, before row[1] and row[2] are read.
        ASSERT_EQ(row.size(), 3u) << "row " << i;
        EXPECT_TRUE(keys.insert(row[0]).second) << "duplicate key " << row[0];
        EXPECT_FALSE(row[1].empty() || row[2].empty()) << row[0];
        EXPECT_FALSE(engine::ArabicShaper::ContainsArabicLetters(row[0])) << row[0];
        EXPECT_TRUE(engine::ArabicShaper::ContainsArabicLetters(row[1])) << row[0];
        EXPECT_FALSE(engine::ArabicShaper::ContainsArabicLetters(row[2])) << row[0];
        // Shaped text must no longer count as holding Arabic letters, so a row fails here if Shape
        // leaves one unconverted.
        EXPECT_FALSE(engine::ArabicShaper::ContainsArabicLetters(engine::ArabicShaper::Shape(row[1]))) << row[0];
        for (const auto& cell : row) EXPECT_EQ(cell.find('\r'), std::string::npos) << row[0];
    }
}

TEST(TranslationSheet, HoldsTheMenuAndStoreTexts) {
    std::set<std::string> keys;
    for (const auto& row : Rows(ReadSheet())) keys.insert(row[0]);
    // The lookup is exact, so a change of case or punctuation in the sheet's first column fails
    // here.
    for (const char* text : {"Start", "Settings", "Music", "Sound", "Language", "Open Shop", "Close Shop", "Buy",
                             "Add to Cart", "Set Price", "Confirm", "Next Day", "Not enough cash!", "Loading..."})
        EXPECT_TRUE(keys.count(text)) << text;
}

} // namespace

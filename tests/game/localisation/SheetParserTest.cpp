/*
 * Feeds small CSV texts to SheetParser and checks which cells come out, then how the parser splits
 * a long text over several calls. ReadRows hands each finished row to a callback and returns true
 * while it wants to be called again. The table cases go through ParseAll, which looks only at the
 * final rows; the tests after them call ReadRows directly, because there the pause itself is under
 * test.
 */
#include "game/localisation/SheetParser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::SheetParser;

namespace {

using Rows = std::vector<std::vector<std::string>>;

/// Parses `text` to its end, ignoring the pauses.
Rows ParseAll(const std::string& text) {
    Rows rows;
    SheetParser parser(text);
    // The loop body is empty because the callback does the work, and each call resumes where the
    // last one paused. The index has to run on across pauses, so it is compared with the number of
    // rows gathered so far.
    while (parser.ReadRows([&](const std::vector<std::string>& cells, int index) {
        EXPECT_EQ(index, static_cast<int>(rows.size()));
        rows.push_back(cells);
    })) {
    }
    return rows;
}

struct Case {
    // Becomes the last part of the test's name, so gtest needs it unique and made of plain letters
    // and digits.
    const char* name;
    std::string text;
    Rows rows;
};

class SheetParserCases : public ::testing::TestWithParam<Case> {};

TEST_P(SheetParserCases, FilesTheExpectedCells) { EXPECT_EQ(ParseAll(GetParam().text), GetParam().rows); }

// A blank line is a row with one empty cell, as the end of EmptyCells shows. In the byte strings a
// hex escape takes in every hex digit that follows it, so the character after one must not be 0-9
// or a-f.
INSTANTIATE_TEST_SUITE_P(
    Csv, SheetParserCases,
    ::testing::Values(
        Case{"PlainRows", "en,ar,pt\nHi,a1,p1\n", {{"en", "ar", "pt"}, {"Hi", "a1", "p1"}}},
        Case{"QuotedComma", "\"a,b\",x\n", {{"a,b", "x"}}},
        Case{"DoubledQuoteStaysDoubled", "\"say \"\"hi\"\"\",x\n", {{"say \"\"hi\"\"", "x"}}},
        Case{"QuotedLineFeedIsContent", "\"two\nlines\",x\n", {{"two\nlines", "x"}}},
        // CR LF is one row end; a carriage return anywhere else is an ordinary character.
        Case{"CrLfEndsARow", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        Case{"CrLfAfterAQuotedLastCell", "\"M\xC3\xBAsica\",\"a,b\"\r\nx,\"\"\r\n", {{"M\xC3\xBAsica", "a,b"}, {"x", ""}}},
        Case{"CrLfAfterAComma", "a,\r\n", {{"a", ""}}},
        Case{"MixedLineEnds", "a,b\nc,d\r\ne,f\n", {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        Case{"CrLfInsideQuotesIsContent", "\"two\r\nlines\",x\r\n", {{"two\r\nlines", "x"}}},
        Case{"LoneCarriageReturnStays", "a\rb,c\r\r\n", {{"a\rb", "c\r"}}},
        Case{"CarriageReturnAtTheEndIsAnUnterminatedTail", "a,b\r\nc,d\r", {{"a", "b"}}},
        Case{"UnterminatedTailIsDropped", "a,b\nc,d", {{"a", "b"}}},
        Case{"UnterminatedQuoteSwallowsTheRest", "a\n\"open,b\nc,d\n", {{"a"}}},
        Case{"EmptyCells", "a,,c\nd,\n\n", {{"a", "", "c"}, {"d", ""}, {""}}},
        // A cell with a quote loses its first and last characters whatever they are.
        Case{"QuoteInsideCellCutsItsEnds", "ab\"c\"d,x\n", {{"b\"c\"", "x"}}},
        Case{"EmptyQuotedCell", "\"\",x\n", {{"", "x"}}},
        // Ends are cut by whole characters, never inside an Arabic letter.
        Case{"QuotedArabicCell", "\"\xD8\xB1\xD9\x81\",x\n", {{"\xD8\xB1\xD9\x81", "x"}}},
        Case{"QuoteNextToArabicLetters", "\xD8\xB1\"\xD9\x81\"\xD9\x81,x\n", {{"\"\xD9\x81\"", "x"}}},
        Case{"EmptyText", "", {}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

std::string RowsText(int count) {
    std::string text;
    // Each row ends with a line feed, since a last row without one would be dropped and spoil the
    // counts.
    for (int i = 0; i < count; ++i) text += "k" + std::to_string(i) + ",v\n";
    return text;
}

TEST(SheetParser, PausesAfterEverySixteenRows) {
    SheetParser parser(RowsText(40));
    std::vector<int> rowsPerCall;
    bool more = true;
    while (more) {
        int rows = 0;
        more = parser.ReadRows([&](const std::vector<std::string>&, int) { ++rows; });
        // Filed before the loop tests `more`, so the last call, which returns false, still adds
        // its 8 rows: 16 + 16 + 8 = 40.
        rowsPerCall.push_back(rows);
    }
    EXPECT_EQ(rowsPerCall, (std::vector<int>{16, 16, 8}));
    EXPECT_TRUE(parser.finished());
}

TEST(SheetParser, SixteenRowsExactlyStillPauseBeforeTheEnd) {
    // The pause comes after the 16th row even when nothing follows it.
    SheetParser parser(RowsText(16));
    int rows = 0;
    EXPECT_TRUE(parser.ReadRows([&](const std::vector<std::string>&, int) { ++rows; }));
    EXPECT_EQ(rows, 16);
    EXPECT_FALSE(parser.ReadRows([&](const std::vector<std::string>&, int) { ++rows; }));
    EXPECT_EQ(rows, 16);
}

TEST(SheetParser, LineFeedsInsideQuotesDoNotCountAsRows) {
    std::string text;
    // Each record holds two line feeds, one quoted and one ending the row. Counting both would
    // pause after 8 records instead of 16.
    for (int i = 0; i < 20; ++i) text += "\"k\n" + std::to_string(i) + "\",v\n";
    SheetParser parser(text);
    int rows = 0;
    EXPECT_TRUE(parser.ReadRows([&](const std::vector<std::string>& cells, int) {
        EXPECT_EQ(cells[0], "k\n" + std::to_string(rows));
        ++rows;
    }));
    EXPECT_EQ(rows, 16);
}

} // namespace

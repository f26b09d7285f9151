#include "engine/platform/ArabicShaper.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using engine::ArabicShaper;

namespace {

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

/// "U+FED1 U+FEAD" style dump, so a failing case shows which glyph is wrong.
std::string CodePoints(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(code));
        out += buffer;
        i += length;
    }
    return out;
}

struct ShapeCase {
    const char* name;
    std::string logical;       // UTF-8, logical order
    std::u32string displayed;  // expected display code points, left to right
};

// Expected forms worked out by hand from the joining type of each letter and the presentation
// form tables (isolated / final / initial / medial), then read right to left.
const std::vector<ShapeCase> kCases = {
    // reh never joins its left neighbour, so feh stays isolated too.
    {"TwoIsolatedLetters", "رف", U"\uFED1\uFEAD"},
    // hah initial, lam medial, yeh medial, beh final.
    {"JoinedWord", "حليب", U"\uFE90\uFEF4\uFEE0\uFEA3"},
    // hamza never joins: alef final after meem initial, hamza isolated.
    {"NonJoiningHamza", "ماء", U"\uFE80\uFE8E\uFEE3"},
    // The full stop takes the paragraph's direction and ends up leftmost.
    {"SentenceWithStop", "لنفتح متجرك.",
     U".\uFED9\uFEAE\uFEA0\uFE98\uFEE3 \uFEA2\uFE98\uFED4\uFEE8\uFEDF"},
    // Tanween fath (U+064B) is dropped without breaking the join of beh and alef.
    {"VowelMarkDropped", "مرحبًا", U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
    {"EveryHarakaDropped", "بَبُبِبًبٌبٍبّبْ", U"\uFE90\uFE92\uFE92\uFE92\uFE92\uFE92\uFE92\uFE91"},
    // Lam followed by alef with madda becomes one ligature glyph, isolated after a plain alef.
    {"LamAlefLigature", "الآن", U"\uFEE5\uFEF5\uFE8D"},
    {"LamAlefFinal", "كلا", U"\uFEFC\uFEDB"},
    // Western digits become Arabic-Indic digits and keep their left-to-right order.
    {"DigitsConverted", "مستوى المتجر 12",
     U"\u0661\u0662 \uFEAE\uFEA0\uFE98\uFEE4\uFEDF\uFE8D \uFEEF\uFEEE\uFE98\uFEB4\uFEE3"},
    // A trailing space is kept; in right-to-left display it sits at the left end.
    {"TrailingSpaceKept", "تي شيرت أسود ",
     U" \uFEA9\uFEEE\uFEB3\uFE83 \uFE95\uFEAE\uFEF4\uFEB7 \uFEF2\uFE97"},
    // Latin inside an Arabic line stays readable left to right.
    {"LatinRunInsideArabic", "رف ABC", U"ABC \uFED1\uFEAD"},
    // Each line is shaped on its own and the lines keep their order.
    {"TwoLines", "عظيم!\nالآن", U"!\uFEE2\uFEF4\uFEC8\uFECB\n\uFEE5\uFEF5\uFE8D"},
    {"CarriageReturnStaysAtLineEnd", "رف\r\nحليب", U"\uFED1\uFEAD\r\n\uFE90\uFEF4\uFEE0\uFEA3"},
    {"EmptyLinesKept", "\nرف\n", U"\n\uFED1\uFEAD\n"},
};

class ArabicShaperCases : public testing::TestWithParam<ShapeCase> {};

TEST_P(ArabicShaperCases, GivesDisplayCodePoints) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(CodePoints(ArabicShaper::Shape(c.logical)), CodePoints(Utf8(c.displayed)));
}

INSTANTIATE_TEST_SUITE_P(BuiltInTexts, ArabicShaperCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ShapeCase>& param) { return param.param.name; });

TEST(ArabicShaper, LeavesTextWithoutArabicLettersByteForByte) {
    for (const std::string& text : std::vector<std::string>{"", "Milk", "Store Level 12", "Next Delivery in: 01:05\nline two",
                                   "Pão Açúcar", std::string("bad \xC3 utf8 \xFF")}) {
        EXPECT_EQ(ArabicShaper::Shape(text), text);
    }
}

TEST(ArabicShaper, ShapingTwiceChangesNothing) {
    for (const ShapeCase& c : kCases) {
        const std::string once = ArabicShaper::Shape(c.logical);
        EXPECT_EQ(ArabicShaper::Shape(once), once) << c.name;
        EXPECT_FALSE(ArabicShaper::ContainsArabicLetters(once)) << c.name;
    }
}

TEST(ArabicShaper, MalformedBytesInArabicLineBecomeReplacementCharacter) {
    EXPECT_EQ(CodePoints(ArabicShaper::Shape(std::string("رف\xFF"))), CodePoints(Utf8(U"\uFFFD\uFED1\uFEAD")));
    // A sequence cut short at the end of the text must not read past it.
    EXPECT_EQ(CodePoints(ArabicShaper::Shape(std::string("رف\xD8"))), CodePoints(Utf8(U"\uFFFD\uFED1\uFEAD")));
}

TEST(ArabicShaper, LineAlreadyShapedIsNotShapedAgain) {
    // A caption shaped once, then shaped again on a language change, must not flip back; the
    // letter U+063B has no presentation form and stays a plain letter in shaped text.
    const std::string once = ArabicShaper::Shape("\u063B حليب 5");
    EXPECT_EQ(CodePoints(once), CodePoints(Utf8(U"\u0665 \uFE90\uFEF4\uFEE0\uFEA3 \u063B")));
    EXPECT_EQ(ArabicShaper::Shape(once), once);
}

TEST(ArabicShaper, LinesWithoutArabicInsideArabicTextStayAsWritten) {
    EXPECT_EQ(ArabicShaper::Shape("Level 3\nرف"), Utf8(U"Level 3\n\uFED1\uFEAD"));
}

} // namespace

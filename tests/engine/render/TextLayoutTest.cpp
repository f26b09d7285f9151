#include "engine/render/Font.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!font.Load(FontAtlas::DefaultFontPath(), error)) GTEST_SKIP() << error;
    }
    // The box starts at x = 100 rather than 0, so a layout that ignores boxMin is noticed: with a
    // width of 400 its edges are at 100 and 500 and its centre at 300.
    TextLayoutResult Lay(std::string_view text, TextAnchor align, float boxWidth, bool rtl = false) {
        TextLayoutSettings st;
        st.size = 20.0f;
        st.boxMin = {100.0f, 0.0f};
        st.boxSize = {boxWidth, 200.0f};
        st.alignment = align;
        st.rightToLeft = rtl;
        return LayoutText(font, text, st);
    }
    // Without quads this returns the huge starting value, so a comparison with a real edge fails
    // instead of passing by chance.
    static float MinX(const TextLayoutResult& r) {
        float x = 1e9f;
        for (const auto& q : r.quads) x = std::min(x, q.min.x);
        return x;
    }
    static float MaxX(const TextLayoutResult& r) {
        float x = -1e9f;
        for (const auto& q : r.quads) x = std::max(x, q.max.x);
        return x;
    }
    FontAtlas font;
};

TEST_F(TextLayout, WrapsAtSpacesAndKeepsExplicitLines) {
    EXPECT_EQ(Lay("one two three four five six", TextAnchor::UpperLeft, 2000.0f).lineCount, 1);
    const TextLayoutResult wrapped = Lay("one two three four five six", TextAnchor::UpperLeft, 90.0f);
    EXPECT_GE(wrapped.lineCount, 3);
    EXPECT_LE(wrapped.size.x, 90.0f + 0.5f);
    EXPECT_EQ(Lay("a\nb\n\nc", TextAnchor::UpperLeft, 2000.0f).lineCount, 4);
    // A single word wider than the box stays on its line rather than vanishing.
    EXPECT_EQ(Lay("Supercalifragilistic", TextAnchor::UpperLeft, 20.0f).lineCount, 1);
    // Spaces make no quads; letters do.
    EXPECT_EQ(Lay("a b", TextAnchor::UpperLeft, 2000.0f).quads.size(), 2u);
}

TEST_F(TextLayout, AlignsWithinTheBoxAsAskedWhateverTheScript) {
    const float left = MinX(Lay("Hello", TextAnchor::MiddleLeft, 400.0f));
    const float right = MaxX(Lay("Hello", TextAnchor::MiddleRight, 400.0f));
    const auto centre = Lay("Hello", TextAnchor::MiddleCenter, 400.0f);
    EXPECT_NEAR(left, 100.0f, 3.0f);
    EXPECT_NEAR(right, 500.0f, 3.0f);
    EXPECT_NEAR((MinX(centre) + MaxX(centre)) * 0.5f, 300.0f, 3.0f);
    // Mirroring is the layout's: right-to-left text asked for on the left stays on the left (a
    // second flip here would put a mirrored label's Arabic back on the wrong side).
    const std::string shaped = "\xEF\xBB\xB3\xEF\xBB\xB4\xEF\xBA\xAE";
    for (const bool flag : {false, true}) {
        const auto arabic = Lay(shaped, TextAnchor::UpperLeft, 400.0f, flag);
        EXPECT_EQ(arabic.quads.size(), 3u);
        EXPECT_NEAR(MinX(arabic), 100.0f, 3.0f) << flag;
        EXPECT_NEAR(MaxX(Lay(shaped, TextAnchor::UpperRight, 400.0f, flag)), 500.0f, 3.0f) << flag;
        // The caret of a right-to-left line sits at its left end, where its reading ends.
        EXPECT_LT(arabic.caret.x, MinX(arabic) + 1.0f) << flag;
    }
}

TEST_F(TextLayout, RightToLeftWrapPutsTheLastWordsOnTheFirstLine) {
    // Display order: reading starts at the right, so the right-most word is read first. Arabic
    // letters are enough to wrap that way; the flag does it for any text; Latin text does not.
    const std::string a = "\xEF\xBB\xB3\xEF\xBB\xB4", b = "\xEF\xBA\x8D\xEF\xBA\x8E";
    struct Case {
        std::string first, second;
        bool flag;
        bool secondOnTop;
    };
    const Case cases[] = {{a, b, false, true}, {a, b, true, true}, {"ab", "cd", true, true}, {"ab", "cd", false, false}};
    for (const Case& c : cases) {
        TextLayoutSettings st;
        st.size = 20.0f;
        st.boxSize = {1.0f, 0.0f}; // one word per line
        st.rightToLeft = c.flag;
        st.alignment = TextAnchor::UpperRight;
        const auto r = LayoutText(font, c.first + " " + c.second, st);
        ASSERT_EQ(r.lineCount, 2);
        // The first two quads belong to the top line: compare against the words laid out alone.
        const auto top = LayoutText(font, c.secondOnTop ? c.second : c.first, st);
        ASSERT_GE(r.quads.size(), 2u);
        EXPECT_FLOAT_EQ(r.quads[0].uvMin.x, top.quads[0].uvMin.x) << c.first << " " << c.second << " " << c.flag;
        EXPECT_GT(r.quads[0].min.y, r.quads.back().min.y);
    }
}

TEST_F(TextLayout, TruncatesLinesBelowTheBoxWhenAsked) {
    TextLayoutSettings st;
    st.size = 20.0f;
    // Exactly two line heights, so the third and fourth lines fall below the box.
    st.boxSize = {500.0f, font.LineHeight(20.0f) * 2.0f};
    st.truncate = true;
    EXPECT_EQ(LayoutText(font, "1\n2\n3\n4", st).lineCount, 2);
    st.truncate = false;
    EXPECT_EQ(LayoutText(font, "1\n2\n3\n4", st).lineCount, 4);
}

TEST_F(TextLayout, ShrinkToFitKeepsLongTranslationsInsideTheirBox) {
    struct Case {
        const char* what;
        const char* text;
        Vector2 box;
        bool wrap;
        bool truncate;
        bool shrinks;
    };
    // The last column says whether size 30 is too big for the box. The two long sentences differ
    // in box height alone: at 50 the wrapped lines need a smaller size, at 400 they do not.
    const Case cases[] = {
        {"a short label keeps its size", "OK", {200, 60}, true, true, false},
        {"one long word in a narrow button", "Configurações", {110, 60}, true, true, true},
        {"a long line that may not wrap", "Velocidade do olhar", {150, 40}, false, false, true},
        {"wrapped lines taller than the box", "Arraste aqui para olhar em volta", {160, 50}, true, true, true},
        {"wrapping is enough when the box is tall", "Arraste aqui para olhar em volta", {160, 400}, true, true, false},
    };
    for (const Case& c : cases) {
        TextLayoutSettings st;
        st.size = 30.0f;
        st.boxSize = c.box;
        st.wrap = c.wrap;
        st.truncate = c.truncate;
        st.alignment = TextAnchor::MiddleCenter;
        // Laid out first without shrinking, to show that the case really overflows or really fits;
        // otherwise the fitted result would prove little.
        const TextLayoutResult plain = LayoutText(font, c.text, st);
        st.shrinkToFit = true;
        const TextLayoutResult fitted = LayoutText(font, c.text, st);
        EXPECT_EQ(plain.fits, !c.shrinks) << c.what;
        EXPECT_TRUE(fitted.fits) << c.what;
        EXPECT_EQ(fitted.sizeUsed < 30.0f, c.shrinks) << c.what << ": " << fitted.sizeUsed;
        EXPECT_LE(fitted.size.x, c.box.x + 0.5f) << c.what;
        // boxMin keeps its default here, so the quads are expected between 0 and the box width,
        // give or take half a unit.
        EXPECT_GE(MinX(fitted), -0.5f) << c.what;
        EXPECT_LE(MaxX(fitted), c.box.x + 0.5f) << c.what;
        // Truncation could make a text fit by dropping lines. Laying it out again at the size that
        // was picked, with truncation off, gives the full line count to compare with.
        TextLayoutSettings untruncated = st;
        untruncated.truncate = false;
        untruncated.shrinkToFit = false;
        untruncated.size = fitted.sizeUsed;
        EXPECT_EQ(fitted.lineCount, LayoutText(font, c.text, untruncated).lineCount) << c.what << ": no line is dropped";
    }
}

TEST_F(TextLayout, ShrinkToFitStopsAtItsSmallestSize) {
    TextLayoutSettings st;
    st.size = 30.0f;
    st.boxSize = {20.0f, 40.0f};
    st.shrinkToFit = true;
    // The floor is a fraction of the requested size: 30 * 0.5 = 15.
    st.minSizeFraction = 0.5f;
    const TextLayoutResult layout = LayoutText(font, "Descartar", st);
    EXPECT_FLOAT_EQ(layout.sizeUsed, 15.0f);
    EXPECT_FALSE(layout.fits) << "still too wide at half size: said so, drawn anyway";
    EXPECT_FALSE(layout.quads.empty());
}

TEST_F(TextLayout, GlyphsOfArabicPresentationFormsAndDigitsExist) {
    for (char32_t cp : {U'A', U'\u0663', U'\uFEB3', U'\uFE8E', U'\u00E7'}) {
        const Glyph& g = font.Get(cp, 32);
        EXPECT_GT(g.advance, 0.0f) << std::hex << static_cast<unsigned>(cp);
        // An advance alone is not enough, as a space has one too; a width shows there is something
        // to draw.
        EXPECT_GT(g.size.x, 0.0f) << std::hex << static_cast<unsigned>(cp);
    }
}

// Uses no fixture, so it runs even where the font cannot be loaded.
TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA7"), U"a\u00E7");
    EXPECT_EQ(DecodeUtf8("\xEF\xBB\xB3"), U"\uFEF3");
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), U"\U0001F600");
    EXPECT_EQ(DecodeUtf8("x\xC3"), U"x\uFFFD");      // cut short
    // Only the broken lead byte is replaced; decoding resumes at the bracket, which is kept.
    EXPECT_EQ(DecodeUtf8("\xC3(y"), U"\uFFFD(y");     // bad continuation
    EXPECT_EQ(DecodeUtf8("\xFF"), U"\uFFFD");
}

} // namespace

/*
 * Checks the UTF-8 decoder against known byte sequences and the encoder against the decoder. Each
 * table row is decoded to its end, collecting the code points and the position after each step, so
 * a row proves both what was read and how far the decoder moved. A second test encodes code points
 * from both sides of the length limits and reads them back.
 */
#include "engine/core/Utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::utf8::Append;
using engine::utf8::Decode;
using engine::utf8::kReplacement;

/// Decodes all of `text`, a broken sequence standing as U+FFFD, and notes where each step ended.
struct Decoded {
    std::u32string codes;
    std::vector<std::size_t> stops;
};
Decoded DecodeAll(std::string_view text) {
    Decoded d;
    // The loop has no increment of its own: Decode must move pos forward even when it returns
    // false, or this never ends.
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        d.codes += Decode(text, pos, code) ? code : kReplacement;
        d.stops.push_back(pos);
    }
    return d;
}

struct DecodeCase {
    const char* name;
    // A view does not own its bytes; the rows point at string literals, which live as long as the
    // program.
    std::string_view bytes;
    std::u32string codes;
    std::vector<std::size_t> stops;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, GivesCodePointsAndStepsOverBrokenSequencesWhole) {
    const DecodeCase& c = GetParam();
    const Decoded d = DecodeAll(c.bytes);
    EXPECT_EQ(d.codes, c.codes);
    EXPECT_EQ(d.stops, c.stops);
}

using namespace std::literals;
// The row names become test name suffixes, so they must be unique and alphanumeric. The first row
// needs the sv and s literals, because a plain character pointer would end at the embedded zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    testing::Values(
        DecodeCase{"Ascii", "a\0~"sv, U"a\0~"s, {1, 2, 3}},
        DecodeCase{"TwoBytes", "\xC2\x80\xDF\xBF", U"\u0080\u07FF", {2, 4}},
        DecodeCase{"ThreeBytes", "\xE0\xA0\x80\xEF\xBF\xBD", U"\u0800\uFFFD", {3, 6}},
        DecodeCase{"FourBytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", U"\U00010000\U0010FFFF", {4, 8}},
        // A broken sequence is one replacement however many of its bytes were read.
        DecodeCase{"OverlongTwo", "\xC0\x80x", U"\uFFFDx", {2, 3}},
        DecodeCase{"OverlongThree", "\xE0\x80\xAF", U"\uFFFD", {3}},
        DecodeCase{"OverlongFour", "\xF0\x8F\xBF\xBF", U"\uFFFD", {4}},
        DecodeCase{"HighSurrogate", "\xED\xA0\x80", U"\uFFFD", {3}},
        DecodeCase{"LowSurrogate", "\xED\xBF\xBF", U"\uFFFD", {3}},
        DecodeCase{"AboveTheLastCodePoint", "\xF4\x90\x80\x80", U"\uFFFD", {4}},
        DecodeCase{"TruncatedAtTheEnd", "a\xE2\x82", U"a\uFFFD", {1, 3}},
        DecodeCase{"TruncatedBeforeAscii", "\xF0\x9F\x98(", U"\uFFFD(", {3, 4}},
        DecodeCase{"StrayContinuation", "\x80\xBF", U"\uFFFD\uFFFD", {1, 2}},
        DecodeCase{"NoSuchLead", "\xF8\x88\xFF", U"\uFFFD\uFFFD\uFFFD", {1, 2, 3}}),
    [](const testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

TEST(Utf8, AppendWritesWhatDecodeReads) {
    // U+D7FF and U+E000 are the neighbours of the surrogate range, which has no valid encoding.
    for (const char32_t code : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uD7FF', U'\uE000', U'\uFFFF',
                                U'\U00010000', U'\U0010FFFF'}) {
        // The leading character shows that Append adds to the string instead of replacing it, so
        // decoding starts at 1.
        std::string bytes = "<";
        Append(code, bytes);
        std::size_t pos = 1;
        char32_t back = 0;
        EXPECT_TRUE(Decode(bytes, pos, back)) << static_cast<unsigned>(code);
        EXPECT_EQ(back, code);
        EXPECT_EQ(pos, bytes.size()) << static_cast<unsigned>(code);
    }
    std::string bytes;
    Append(U'\u00E7', bytes);
    EXPECT_EQ(bytes, "\xC3\xA7");
}

} // namespace

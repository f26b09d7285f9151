/*
 * Checks the PNG reader and the picture comparison on tiny pictures built in memory. The Png
 * helper packs rows that already carry their filter bytes into a complete file, so a test can
 * choose each filter, colour type and data length itself. The comparison tests skip the file
 * format and change single bytes of flat pictures, so the expected counts can be worked out by
 * hand.
 */
#include "bench/ImageCompare.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using bench::RgbImage;
using Bytes = std::vector<std::uint8_t>;

/// A PNG whose rows are already filtered: each row of `rows` starts with its filter byte.
Bytes Png(int w, int h, int colourType, const Bytes& rows) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    bench::PutPngU32(header, static_cast<std::uint32_t>(w));
    bench::PutPngU32(header, static_cast<std::uint32_t>(h));
    // Bit depth 8, the colour type (2 is RGB, 6 is RGBA, 0 is greyscale), then the standard
    // compression and filter methods and no interlacing.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(colourType), 0, 0, 0});
    bench::PutPngChunk(png, "IHDR", header);
    // size goes in as the room available and comes back as the bytes written, so packed must be
    // cut to it before it is split.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(size);
    compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(size);
    // Split over two IDAT chunks: readers must join them.
    const std::size_t half = packed.size() / 2;
    bench::PutPngChunk(png, "IDAT", Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(half)));
    bench::PutPngChunk(png, "IDAT", Bytes(packed.begin() + static_cast<std::ptrdiff_t>(half), packed.end()));
    bench::PutPngChunk(png, "IEND", {});
    return png;
}

TEST(ImageCompare, DecodesEveryRowFilterToTheSamePixels) {
    // 2x2 RGB, pixels (10,20,30) (40,50,60) / (70,80,90) (100,110,120), the second row under
    // each filter in turn; the first row is unfiltered.
    const Bytes plain = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    struct Case {
        int filter;
        Bytes secondRow;
    };
    // In the Paeth row the first pixel has nothing to its left, so 70 - 10 = 60. For the second,
    // left 70, above 40 and corner 10 estimate 70 + 40 - 10 = 100, which is nearest to left, so
    // 100 - 70 = 30.
    const Case cases[] = {
        {0, {70, 80, 90, 100, 110, 120}},
        {1, {70, 80, 90, 30, 30, 30}},                       // minus left
        {2, {60, 60, 60, 60, 60, 60}},                       // minus above
        {3, {65, 70, 75, 100 - (70 + 40) / 2, 110 - (80 + 50) / 2, 120 - (90 + 60) / 2}}, // minus mean
        {4, {60, 60, 60, 30, 30, 30}},                       // Paeth: above, then left
    };
    for (const Case& c : cases) {
        Bytes rows = {0, 10, 20, 30, 40, 50, 60, static_cast<std::uint8_t>(c.filter)};
        rows.insert(rows.end(), c.secondRow.begin(), c.secondRow.end());
        std::string error;
        const auto image = bench::DecodePng(Png(2, 2, 2, rows), error);
        ASSERT_TRUE(image) << "filter " << c.filter << ": " << error;
        EXPECT_EQ(image->rgb, plain) << "filter " << c.filter;
    }
}

TEST(ImageCompare, DropsTheAlphaOfRgba) {
    // One row: filter byte 0, then an opaque and a fully transparent pixel. The colour must
    // survive even where alpha is 0.
    const Bytes rows = {0, 1, 2, 3, 255, 4, 5, 6, 0};
    std::string error;
    const auto image = bench::DecodePng(Png(2, 1, 6, rows), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->rgb, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(ImageCompare, RefusesWhatItCannotRead) {
    std::string error;
    EXPECT_FALSE(bench::DecodePng({1, 2, 3}, error));
    EXPECT_FALSE(error.empty());
    // Two rows of 1 + 2 * 3 bytes make 14, so this file is complete until it is cut.
    Bytes png = Png(2, 2, 2, Bytes(14, 0));
    // An empty IEND chunk is 12 bytes: length, type and CRC of 4 each.
    EXPECT_FALSE(bench::DecodePng(Bytes(png.begin(), png.end() - 12), error)) << "no IEND";
    // Six bytes are just what 2 x 2 greyscale needs, 2 * (1 + 2), so the colour type is the only
    // reason to refuse.
    EXPECT_FALSE(bench::DecodePng(Png(2, 2, 0, Bytes(6, 0)), error)) << "greyscale";
    EXPECT_FALSE(bench::DecodePng(Png(2, 2, 2, Bytes(10, 0)), error)) << "too little pixel data";
    Bytes badFilter(14, 0);
    // Byte 7 is the filter byte of the second row; PNG defines filters 0 to 4.
    badFilter[7] = 9;
    EXPECT_FALSE(bench::DecodePng(Png(2, 2, 2, badFilter), error)) << "filter 9";
}

RgbImage Flat(int w, int h, std::uint8_t v) { return {w, h, Bytes(static_cast<std::size_t>(w * h * 3), v)}; }

TEST(ImageCompare, CountsPixelsPastThePerChannelTolerance) {
    const RgbImage a = Flat(10, 10, 100);
    RgbImage b = a;
    b.rgb[0 * 3 + 1] = 103; // pixel 0, green off by 3
    b.rgb[5 * 3 + 2] = 90;  // pixel 5, blue off by 10
    struct Case {
        int perChannel;
        long long differing;
    };
    // A pixel counts once a channel is off by more than the tolerance: at 3 the green error of 3
    // is let through and the blue one of 10 is not. The largest difference does not depend on the
    // tolerance.
    for (const Case c : {Case{0, 2}, Case{2, 2}, Case{3, 1}, Case{9, 1}, Case{10, 0}}) {
        const bench::ImageDifference d = bench::CompareImages(a, b, c.perChannel);
        EXPECT_EQ(d.differing, c.differing) << "tolerance " << c.perChannel;
        EXPECT_EQ(d.largest, 10);
    }
    const bench::ImageDifference d = bench::CompareImages(a, b, 3);
    // One pixel of 100 differs, a fraction of exactly 0.01, so the limit itself still passes.
    EXPECT_TRUE(d.Within({3, 0.01}));
    EXPECT_FALSE(d.Within({3, 0.0}));
    EXPECT_TRUE(bench::CompareImages(a, a, 0).Within({}));
}

TEST(ImageCompare, PicturesOfDifferentSizesNeverMatch) {
    // Both pictures hold 8 black pixels in equal buffers, and the tolerance is the widest there
    // is, so only the size check can tell them apart.
    const bench::ImageDifference d = bench::CompareImages(Flat(4, 2, 0), Flat(2, 4, 0), 255);
    EXPECT_FALSE(d.sameSize);
    EXPECT_FALSE(d.Within({255, 1.0}));
}

} // namespace

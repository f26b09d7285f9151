/*
 * Turns PNG bytes into plain RGB rows and measures how far two such pictures differ. ReadPng loads
 * a file and hands it to DecodePng, which walks the chunks, unpacks the joined pixel data and
 * undoes the row filters. CompareImages then counts the pixels past a channel limit, and
 * ImageDifference::Within judges that count against the allowed share. Failures in reading come
 * back as nullopt with a reason in `error`. The chunk writers at the top serve the opposite
 * direction and hold no state.
 */
#pragma once

// The screenshot driver's PNG chunks, reading its PNGs back and comparing two pictures pixel by
// pixel, for the screenshot comparisons in CTest. Reads 8-bit RGB and RGBA PNGs without
// interlacing (what the driver writes, and what most tools write), any row filters.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// A decoded picture has positive sizes and exactly width * height * 3 bytes; alpha is not kept.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; ///< rows top to bottom, three bytes a pixel
};

/// Appends `v` big-endian, as PNG stores its numbers.
inline void PutPngU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // The highest byte goes first: 13 becomes 0, 0, 0, 13.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

/// Appends one PNG chunk: length, type, data and CRC.
inline void PutPngChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutPngU32(out, static_cast<std::uint32_t>(data.size()));
    // The length field counts the data alone, while the CRC covers type and data. So the start is
    // noted after the length is written and before the type.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutPngU32(out, static_cast<std::uint32_t>(crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start))));
}

namespace detail {
// Needs four readable bytes at `p`. Each is widened before its shift, so a first byte of 128 or
// more does not run into the sign bit of an int.
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
// Picks whichever of left, above and upper left is closest to a + b - c. Ties go to a, then b, as
// the PNG format demands; another order would decode wrong pixels. With a = 10, b = 20, c = 12 the
// target is 18, so b wins.
inline std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}
} // namespace detail

/// Decodes PNG bytes; nullopt with `error` set for anything it does not read.
inline std::optional<RgbImage> DecodePng(const std::vector<std::uint8_t>& file, std::string& error) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) {
        error = "not a PNG file";
        return std::nullopt;
    }
    RgbImage image;
    int channels = 0;
    std::vector<std::uint8_t> packed;
    bool ended = false;
    // Twelve bytes is the smallest chunk: length, type and CRC around no data.
    for (std::size_t at = 8; at + 12 <= file.size() && !ended;) {
        const std::uint32_t length = detail::BigEndian32(&file[at]);
        // The loop condition guarantees that this subtraction cannot wrap. Leaving here means IEND
        // was not reached, so the check after the loop reports a file cut short.
        if (length > file.size() - at - 12) break;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            if (length < 13) break;
            image.width = static_cast<int>(detail::BigEndian32(data));
            image.height = static_cast<int>(detail::BigEndian32(data + 4));
            const int depth = data[8], colour = data[9], interlace = data[12];
            // Zero marks a colour type that is not read, and also, after the loop, that no header
            // was seen.
            channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
            // A stored size too big for an int turns negative in the cast and is refused here too.
            // The upper limit bounds the buffers allocated below.
            if (depth != 8 || channels == 0 || interlace != 0 || image.width <= 0 || image.height <= 0 ||
                image.width > 16384 || image.height > 16384) {
                error = "only 8-bit RGB or RGBA PNGs without interlacing are read";
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            // One compressed stream may be split over several IDAT chunks, so they are joined
            // before unpacking.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (channels == 0 || !ended) {
        error = "the PNG is cut short or has no header";
        return std::nullopt;
    }
    // Each unpacked row is one filter byte plus `stride` pixel bytes. An RGB picture 2 wide and 3
    // high has stride 6 and must unpack to 7 * 3 = 21 bytes.
    const std::size_t stride = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(image.height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // Too much data makes uncompress fail, and too little shows in the size it writes back.
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size()) {
        error = "the PNG's pixel data does not unpack to its size";
        return std::nullopt;
    }
    // The format treats the row above the first one as zeros.
    std::vector<std::uint8_t> previous(stride, 0), row(stride);
    image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
    const std::size_t bpp = static_cast<std::size_t>(channels);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* src = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
        const std::uint8_t filter = src[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // The neighbours are decoded bytes of the same channel: left, above and upper left.
            // Bytes must therefore be decoded from left to right and rows from top to bottom.
            const int a = i >= bpp ? row[i - bpp] : 0, b = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = detail::Paeth(a, b, c); break;
            default: error = "the PNG has an unknown row filter"; return std::nullopt;
            }
            // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
            row[i] = static_cast<std::uint8_t>(src[1 + i] + predicted);
        }
        std::uint8_t* out = image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3;
        // Copies three channels per pixel, which drops the alpha of RGBA input.
        for (int x = 0; x < image.width; ++x)
            for (int k = 0; k < 3; ++k) out[x * 3 + k] = row[static_cast<std::size_t>(x) * bpp + static_cast<std::size_t>(k)];
        // The finished row becomes the one above; the buffer swapped in is fully overwritten by
        // the next row.
        previous.swap(row);
    }
    return image;
}

// Both kinds of failure name the path: a file that cannot be opened, and one that DecodePng
// refuses.
inline std::optional<RgbImage> ReadPng(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = DecodePng(bytes, error);
    if (!image) error = path.string() + ": " + error;
    return image;
}

/// How far a picture may stray: a pixel differs when any channel is off by more than
/// `perChannel`; the pictures match when at most `maxFraction` of the pixels differ.
struct ImageTolerance {
    // Takes effect only when passed to CompareImages; Within looks at `maxFraction` alone.
    int perChannel = 0;
    double maxFraction = 0.0;
};

struct ImageDifference {
    bool sameSize = false;
    long long differing = 0; ///< pixels past the per-channel tolerance
    long long total = 0;
    int largest = 0; ///< largest channel difference anywhere
    double fraction() const { return total > 0 ? static_cast<double>(differing) / static_cast<double>(total) : 0.0; }
    // Pictures of unequal size have a total of 0 and so a fraction of 0.0, which is why `sameSize`
    // must be tested as well.
    bool Within(const ImageTolerance& t) const { return sameSize && fraction() <= t.maxFraction; }
};

// A pixel counts once, by its worst channel. (10, 20, 30) against (12, 20, 35) is off by 5: it
// differs at a limit of 4 but not at 5.
inline ImageDifference CompareImages(const RgbImage& a, const RgbImage& b, int perChannel) {
    ImageDifference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.rgb.size() == b.rgb.size();
    if (!d.sameSize) return d;
    d.total = static_cast<long long>(a.width) * a.height;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        int worst = 0;
        for (std::size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int{a.rgb[i + k]} - int{b.rgb[i + k]}));
        // Taken before the limit is applied, so differences within the tolerance show up here too.
        d.largest = std::max(d.largest, worst);
        if (worst > perChannel) ++d.differing;
    }
    return d;
}

} // namespace bench

#include "app/Screenshot.hpp"

#include "engine/core/Log.hpp"

#include "engine/render/GlApi.hpp"
#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace app {

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(size)));
}

// Most significant byte first, the order PNG uses for its numbers: 258 is pushed as 0, 0, 1, 2.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The length counts only the data, while the checksum covers the type and the data but not the
// length; `start` marks where the type begins. `type` must have at least four characters.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(out.data() + start, out.size() - start));
}

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

} // namespace

Picture ReadFramebuffer() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    Picture picture;
    picture.width = std::max(viewport[2], 0);
    picture.height = std::max(viewport[3], 0);
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(picture.height));
    // Rows must follow each other without padding, because the buffer holds exactly width * 4 *
    // height bytes. With an alignment of 8 left set by other code, a picture 3 pixels wide would
    // need 16 bytes a row instead of 12 and overrun it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    picture.rgba.resize(bottomUp.size());
    // GL returns the bottom row first, so the rows are copied in reverse: with height 3, row 0
    // comes from row 2.
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(picture.height - 1 - y)),
                    row, picture.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    // The window is opaque whatever alpha the drawing left.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
    std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(picture.width));
    Put32(header, static_cast<std::uint32_t>(picture.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", header);

    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    std::vector<std::uint8_t> raw;
    // Each row carries one filter byte before its pixels: a picture 2 wide and 3 high takes (8 +
    // 1) * 3 = 27 bytes.
    raw.reserve((row + 1) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0); // filter: none
        const auto begin = picture.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row));
    }
    // compressBound gives the largest size the result can have; compress2 then replaces `packed`
    // with the real size, and the buffer is cut to it. When compression fails the function returns
    // an empty vector.
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(packed);
    if (compress2(z.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK) return {};
    z.resize(packed);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

// `picture` may already be partly filled when this returns false, so callers should use it only on
// true.
bool DecodePng(const std::vector<std::uint8_t>& bytes, Picture& picture) {
    if (bytes.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) return false;
    std::vector<std::uint8_t> z;
    std::size_t at = 8;
    bool header = false;
    // A chunk takes 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the
    // checksum.
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = Get32(&bytes[at]);
        // Must come before the checksum test, which reads `length` bytes of data and the 4 bytes
        // after them.
        if (at + 12 + length > bytes.size()) return false;
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = &bytes[at + 8];
        if (Crc32(&bytes[at + 4], length + 4) != Get32(data + length)) return false;
        if (type == "IHDR") {
            // Bytes 8, 9 and 12 of the header are the bit depth, the colour type and the interlace
            // method; 8, 6 and 0 are what EncodePng writes.
            if (length != 13 || data[8] != 8 || data[9] != 6 || data[12] != 0) return false;
            picture.width = static_cast<int>(Get32(data));
            picture.height = static_cast<int>(Get32(data + 4));
            header = true;
        } else if (type == "IDAT") {
            // A PNG may split its compressed stream over several IDAT chunks, so they are joined
            // before unpacking.
            z.insert(z.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    // A zlib stream has a 2-byte header and a 4-byte checksum, so fewer than 6 bytes cannot be
    // one.
    if (!header || z.size() < 6) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4 + 1;
    std::vector<std::uint8_t> raw(rowBytes * static_cast<std::size_t>(picture.height));
    uLongf unpacked = static_cast<uLongf>(raw.size());
    // The unpacked size must be exactly what the header's width and height call for; a shorter or
    // longer stream fails.
    if (uncompress(raw.data(), &unpacked, z.data(), static_cast<uLong>(z.size())) != Z_OK || unpacked != raw.size())
        return false;
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    if (raw.size() != (row + 1) * static_cast<std::size_t>(picture.height)) return false;
    picture.rgba.clear();
    for (int y = 0; y < picture.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * (row + 1);
        if (raw[start] != 0) return false;
        picture.rgba.insert(picture.rgba.end(), raw.begin() + static_cast<std::ptrdiff_t>(start + 1),
                            raw.begin() + static_cast<std::ptrdiff_t>(start + 1 + row));
    }
    return true;
}

bool SaveScreenshotPng(const std::filesystem::path& path, std::string& error) {
    const Picture picture = ReadFramebuffer();
    // A viewport without area gives an empty picture, which is reported here instead of being
    // written as a file.
    if (picture.width <= 0 || picture.height <= 0) {
        error = "nothing to read back (no framebuffer)";
        return false;
    }
    const std::vector<std::uint8_t> png = EncodePng(picture);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool SaveScreenshotPng(const std::filesystem::path& path) {
    std::string error;
    if (SaveScreenshotPng(path, error)) return true;
    engine::Log::Error("Screenshot failed: " + error);
    return false;
}

} // namespace app

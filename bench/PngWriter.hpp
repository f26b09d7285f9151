#pragma once

// The back buffer as a PNG file, for the screenshot drivers.

#include "bench/ImageCompare.hpp"

#include "engine/render/GlApi.hpp"
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

namespace png {
using Bytes = std::vector<std::uint8_t>;
} // namespace png

/// The back buffer as an 8-bit RGB PNG, each row "Sub"-filtered (flat colours pack tightly).
inline bool WritePng(const std::filesystem::path& path, int width, int height, std::string& error) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const std::size_t stride = static_cast<std::size_t>(width) * 3 + 1;
    png::Bytes raw(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = rgba.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4;
        std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * stride;
        row[0] = 1; // Sub
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t left = x > 0 ? src[(x - 1) * 4 + c] : 0;
                row[1 + x * 3 + c] = static_cast<std::uint8_t>(src[x * 4 + c] - left);
            }
    }
    uLongf packedSize = static_cast<uLongf>(raw.size() + raw.size() / 100 + 1024);
    png::Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        error = "compression failed";
        return false;
    }
    packed.resize(packedSize);
    png::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png::Bytes header;
    PutPngU32(header, static_cast<std::uint32_t>(width));
    PutPngU32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, adaptive filters, no interlace
    PutPngChunk(png, "IHDR", header);
    PutPngChunk(png, "IDAT", packed);
    PutPngChunk(png, "IEND", {});
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace bench

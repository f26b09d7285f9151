#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

/// An RGBA8 picture, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// Reads the current GL context's bound framebuffer (size from the viewport) into a picture.
Picture ReadFramebuffer();
/// PNG file bytes of a picture (8-bit RGBA, stored deflate blocks: no compression library).
std::vector<std::uint8_t> EncodePng(const Picture& picture);
/// The picture back from PNG bytes written by EncodePng (8-bit RGBA, no filter); false when not such a PNG.
bool DecodePng(const std::vector<std::uint8_t>& bytes, Picture& picture);
/// Reads back the framebuffer and writes it to `path` as PNG; false with `error` set when it cannot.
bool SaveScreenshotPng(const std::filesystem::path& path, std::string& error);
bool SaveScreenshotPng(const std::filesystem::path& path);

} // namespace app

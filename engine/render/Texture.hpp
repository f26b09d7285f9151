#pragma once

#include "engine/core/Math.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// An RGBA8 picture made by the game's own code (labels, patterns, note faces). Rows run
/// bottom to top. Change pixels, then Apply() so the renderer uploads it again.
class Texture {
public:
    enum class Filter { Point, Bilinear };

    Texture(int width, int height, Color fill = Color(1.0f));

    int width() const { return width_; }
    int height() const { return height_; }
    Filter filter = Filter::Bilinear;

    /// Pixel (x, y), (0, 0) bottom-left; out of range reads transparent black, writes nothing.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    /// Fills a rectangle clipped to the picture.
    void FillRect(int x, int y, int w, int h, Color color);
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Marks the pixels changed; the renderer re-uploads when version() moves.
    void Apply() { ++version_; }
    std::uint64_t version() const { return version_; }
    std::uint64_t id() const { return id_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
    std::uint64_t id_;
};

} // namespace engine

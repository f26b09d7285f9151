#pragma once

#include "engine/core/Math.hpp"
#include "engine/ui/Text.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

/// One rasterised glyph in the atlas, measured in pixels of its size bucket.
struct Glyph {
    Vector2 uvMin{0.0f}, uvMax{0.0f}; ///< atlas coordinates (0..1, v grows downward in rows)
    Vector2 size{0.0f};               ///< bitmap size
    Vector2 bearing{0.0f};            ///< left edge and top edge from the pen on the baseline
    float advance = 0.0f;
};

/// A FreeType face rasterised on demand into one 8-bit coverage atlas shared by the UI and
/// world text. Glyphs are drawn at a few bucket sizes and scaled to the size asked for. The
/// atlas keeps a white block at its origin for untextured quads.
class FontAtlas {
public:
    static constexpr int AtlasSize = 2048;

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Opens a font file; false with `error` set when it cannot.
    bool Load(const std::string& path, std::string& error);
    bool loaded() const { return face_ != nullptr; }
    /// DejaVu Sans from the system fonts (Latin and Arabic presentation forms), or "" when absent.
    static std::string DefaultFontPath();

    /// The bucket (rasterised pixel size) used for text of `pixelSize`.
    static int BucketFor(float pixelSize);
    /// The glyph of a code point at a bucket size (the font's missing-glyph box when absent).
    const Glyph& Get(char32_t codePoint, int bucket);
    /// Line height and ascender of the face in pixels for a text size.
    float LineHeight(float pixelSize) const;
    float Ascender(float pixelSize) const;
    /// Atlas centre of the white block, for solid quads.
    Vector2 WhiteUv() const { return Vector2(2.0f / AtlasSize); }

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Grows whenever pixels change (the renderer re-uploads).
    std::uint64_t version() const { return version_; }

private:
    void ClearAtlas();

    struct FreeTypeState;
    std::unique_ptr<FreeTypeState> ft_;
    void* face_ = nullptr;
    float heightPerEm_ = 1.17f;
    float ascenderPerEm_ = 0.93f;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

/// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

/// A textured quad of one glyph, in layout space (pixels or world units, y up).
struct GlyphQuad {
    Vector2 min{0.0f}, max{0.0f};
    Vector2 uvMin{0.0f}, uvMax{0.0f};
};

struct TextLayoutSettings {
    float size = 32.0f;                 ///< em size in layout units
    Vector2 boxMin{0.0f}, boxSize{0.0f}; ///< the rectangle to lay out in (y up)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;                   ///< break lines wider than the box
    bool truncate = false;              ///< drop lines below the box
    float lineSpacing = 1.0f;
    /// Text in display order whose lines fill from the right (its first words are read there);
    /// a line holding Hebrew or Arabic letters does so anyway. Alignment is left as it is asked.
    bool rightToLeft = false;
    /// Shrinks the size, down to `minSizeFraction` of it, until the lines fit the box: none wider
    /// than it (a word longer than a line included) and, with `truncate`, none dropped below it.
    bool shrinkToFit = false;
    float minSizeFraction = 0.4f;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    int lineCount = 0;
    Vector2 size{0.0f};      ///< extent of the laid-out lines
    Vector2 caret{0.0f};     ///< bottom of the caret after the last character, in layout space
    float caretHeight = 0.0f;
    float sizeUsed = 0.0f;   ///< the em size laid out at (below the asked one when shrunk to fit)
    bool fits = true;        ///< no line is wider than the box and, with truncate, none was dropped
};

/// Lays UTF-8 text out in a box: explicit newlines, word wrapping, alignment. Quads for
/// spaces are omitted.
TextLayoutResult LayoutText(FontAtlas& font, std::string_view utf8, const TextLayoutSettings& settings);

} // namespace engine

#include "engine/render/Font.hpp"

#include "engine/core/Log.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine {

struct FontAtlas::FreeTypeState {
    FT_Library library = nullptr;
    ~FreeTypeState() {
        if (library) FT_Done_FreeType(library);
    }
};

namespace {
constexpr int kBuckets[] = {16, 24, 32, 48, 64, 96};
constexpr int kPadding = 1;
constexpr int kWhiteBlock = 4;
} // namespace

FontAtlas::FontAtlas() : ft_(std::make_unique<FreeTypeState>()) { ClearAtlas(); }

// The face must go before its library. This body runs before ft_ is destroyed, and
// FT_Done_FreeType would free the face as well.
FontAtlas::~FontAtlas() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::string FontAtlas::DefaultFontPath() {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                             "/usr/local/share/fonts/DejaVuSans.ttf"}) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) return path;
    }
    return "";
}

bool FontAtlas::Load(const std::string& path, std::string& error) {
    if (!ft_->library && FT_Init_FreeType(&ft_->library) != 0) {
        error = "FreeType did not start";
        return false;
    }
    // The new face is opened before the old one is released, so a failed Load leaves the current
    // font and its glyphs in use.
    FT_Face face = nullptr;
    if (path.empty() || FT_New_Face(ft_->library, path.c_str(), 0, &face) != 0) {
        error = "cannot open the font '" + path + "'; install fonts-dejavu-core";
        return false;
    }
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    face_ = face;
    // Dividing design units by the em gives factors for any text size: a height of 2400 in an em
    // of 2048 is 1.17, so text of size 32 has lines of 37.5.
    const float em = static_cast<float>(face->units_per_EM);
    heightPerEm_ = static_cast<float>(face->height) / em;
    ascenderPerEm_ = static_cast<float>(face->ascender) / em;
    glyphs_.clear();
    ClearAtlas();
    return true;
}

// Starts again with the 4 by 4 white block that WhiteUv points into. The pen begins at x 5, one
// pixel past the block, and the row height of 4 keeps the next row below it.
void FontAtlas::ClearAtlas() {
    pixels_.assign(static_cast<std::size_t>(AtlasSize) * AtlasSize, 0);
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x) pixels_[static_cast<std::size_t>(y) * AtlasSize + static_cast<std::size_t>(x)] = 255;
    penX_ = kWhiteBlock + kPadding;
    penY_ = 0;
    rowHeight_ = kWhiteBlock;
    glyphs_.clear();
    ++version_;
}

// Takes the smallest bucket of at least 90% of the size, so a glyph is enlarged only slightly
// unless the size outgrows the largest bucket. 26 needs 23.4 and takes 24, 27 needs 24.3 and takes
// 32, and 200 falls back to 96.
int FontAtlas::BucketFor(float pixelSize) {
    for (int b : kBuckets)
        if (static_cast<float>(b) >= pixelSize * 0.9f) return b;
    return kBuckets[std::size(kBuckets) - 1];
}

float FontAtlas::LineHeight(float pixelSize) const { return heightPerEm_ * pixelSize; }
float FontAtlas::Ascender(float pixelSize) const { return ascenderPerEm_ * pixelSize; }

// The key holds the bucket in its upper 32 bits and the code point in the lower. A glyph that
// fails to load is cached too, with zero size and advance, so it is not tried again until the
// atlas is cleared. A returned reference survives the adding of other glyphs but not a clear,
// which a later Get can trigger, so use it before the next call.
const Glyph& FontAtlas::Get(char32_t codePoint, int bucket) {
    const std::uint64_t key = (static_cast<std::uint64_t>(bucket) << 32) | codePoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph glyph;
    auto face = static_cast<FT_Face>(face_);
    if (face && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(bucket)) == 0 &&
        FT_Load_Char(face, codePoint, FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        // Glyphs fill rows from left to right, and a row grows as high as its tallest glyph. One
        // that would cross the right edge starts a new row below.
        if (penX_ + w + kPadding > AtlasSize) {
            penX_ = 0;
            penY_ += rowHeight_ + kPadding;
            rowHeight_ = 0;
        }
        if (penY_ + h + kPadding > AtlasSize) {
            // Full: start over; glyphs come back as they are asked for again.
            Log::Warning("Font atlas full; clearing it (many sizes or scripts at once).");
            ClearAtlas();
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels_[static_cast<std::size_t>(penY_ + y) * AtlasSize + static_cast<std::size_t>(penX_ + x)] =
                    bitmap.buffer[y * bitmap.pitch + x];
        const float s = static_cast<float>(AtlasSize);
        glyph.uvMin = Vector2(static_cast<float>(penX_) / s, static_cast<float>(penY_) / s);
        glyph.uvMax = Vector2(static_cast<float>(penX_ + w) / s, static_cast<float>(penY_ + h) / s);
        glyph.size = Vector2(static_cast<float>(w), static_cast<float>(h));
        glyph.bearing = Vector2(static_cast<float>(face->glyph->bitmap_left), static_cast<float>(face->glyph->bitmap_top));
        // FreeType gives the advance in 1/64 pixel: 640 is 10 pixels.
        glyph.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
        penX_ += w + kPadding;
        rowHeight_ = std::max(rowHeight_, h);
        ++version_;
    }
    return glyphs_.emplace(key, glyph).first->second;
}

// A bad lead byte, a wrong continuation byte or a sequence cut off by the end of the text yields
// one U+FFFD and skips a single byte, so decoding can pick up at the next lead byte.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. For
        // 0xC3 0xA9 that is 3, then 3 * 64 + 41 = 233, U+00E9.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

namespace {

struct Line {
    std::u32string text;
    float width = 0.0f;
    bool fromRight = false; ///< a right-to-left line in display order: its reading starts at its right end
};

/// Hebrew and Arabic letters, plain or in their presentation forms.
bool IsRightToLeftLetter(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

} // namespace

namespace {

TextLayoutResult LayoutAtSize(FontAtlas& font, std::string_view utf8, const TextLayoutSettings& st) {
    TextLayoutResult result;
    result.sizeUsed = st.size;
    const int bucket = FontAtlas::BucketFor(st.size);
    const float scale = st.size / static_cast<float>(bucket);
    auto advanceOf = [&](char32_t cp) { return font.Get(cp, bucket).advance * scale; };
    auto widthOf = [&](const std::u32string& s) {
        float w = 0.0f;
        for (char32_t cp : s) w += advanceOf(cp);
        return w;
    };

    // Paragraphs by newline, then words wrapped greedily. Right-to-left text arrives in display
    // order, so its reading starts at the right end: its lines are filled from the last word back.
    std::vector<Line> lines;
    const std::u32string all = DecodeUtf8(utf8);
    const float limit = st.wrap && st.boxSize.x > 0.0f ? st.boxSize.x : 0.0f;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(U'\n', start);
        if (end == std::u32string::npos) end = all.size();
        std::u32string para = all.substr(start, end - start);
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        const bool fromRight = st.rightToLeft || std::any_of(para.begin(), para.end(), IsRightToLeftLetter);
        if (limit <= 0.0f || widthOf(para) <= limit) {
            lines.push_back({para, widthOf(para), fromRight});
        } else {
            std::vector<std::u32string> words;
            std::size_t w0 = 0;
            while (w0 <= para.size()) {
                std::size_t w1 = para.find(U' ', w0);
                if (w1 == std::u32string::npos) w1 = para.size();
                words.push_back(para.substr(w0, w1 - w0));
                w0 = w1 + 1;
            }
            if (fromRight) std::reverse(words.begin(), words.end());
            std::u32string current;
            bool has = false;
            auto flush = [&] {
                lines.push_back({current, widthOf(current), fromRight});
                current.clear();
                has = false;
            };
            for (const std::u32string& word : words) {
                std::u32string candidate = !has ? word : fromRight ? word + U" " + current : current + U" " + word;
                if (has && widthOf(candidate) > limit) {
                    flush();
                    candidate = word;
                }
                current = candidate;
                has = true;
            }
            flush();
        }
        start = end + 1;
    }

    const float lineHeight = font.LineHeight(st.size) * st.lineSpacing;
    const float ascender = font.Ascender(st.size);
    const int anchor = static_cast<int>(st.alignment);
    const int column = anchor % 3; // 0 left, 1 centre, 2 right
    const int row = anchor / 3;    // 0 upper, 1 middle, 2 lower

    if (st.boxSize.x > 0.0f)
        for (const Line& line : lines)
            if (line.width > st.boxSize.x + 0.5f) result.fits = false;
    if (st.truncate && st.boxSize.y > 0.0f) {
        const auto fit = static_cast<std::size_t>(std::max(1.0f, std::floor(st.boxSize.y / lineHeight + 0.01f)));
        if (lines.size() > fit) {
            lines.resize(fit);
            result.fits = false;
        }
        if (lineHeight > st.boxSize.y + 0.5f) result.fits = false;
    }
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const float top = st.boxMin.y + st.boxSize.y;
    float blockTop = row == 0 ? top : row == 1 ? top - (st.boxSize.y - blockHeight) * 0.5f : st.boxMin.y + blockHeight;

    result.lineCount = static_cast<int>(lines.size());
    result.size.y = blockHeight;
    result.caretHeight = lineHeight;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        result.size.x = std::max(result.size.x, line.width);
        float x = column == 0 ? st.boxMin.x
                : column == 1 ? st.boxMin.x + (st.boxSize.x - line.width) * 0.5f
                              : st.boxMin.x + st.boxSize.x - line.width;
        const float lineTop = blockTop - lineHeight * static_cast<float>(i);
        const float baseline = lineTop - (lineHeight - font.LineHeight(st.size)) * 0.5f - ascender;
        const float lineStart = x;
        for (char32_t cp : line.text) {
            const Glyph& g = font.Get(cp, bucket);
            if (g.size.x > 0.0f && g.size.y > 0.0f) {
                GlyphQuad q;
                q.min = Vector2(x + g.bearing.x * scale, baseline + (g.bearing.y - g.size.y) * scale);
                q.max = q.min + g.size * scale;
                q.uvMin = Vector2(g.uvMin.x, g.uvMax.y); // bitmap rows run downward
                q.uvMax = Vector2(g.uvMax.x, g.uvMin.y);
                result.quads.push_back(q);
            }
            x += g.advance * scale;
        }
        if (i + 1 == lines.size()) result.caret = Vector2(line.fromRight ? lineStart : x, lineTop - lineHeight);
    }
    if (lines.empty()) result.caret = Vector2(st.boxMin.x, blockTop - lineHeight);
    return result;
}

} // namespace

TextLayoutResult LayoutText(FontAtlas& font, std::string_view utf8, const TextLayoutSettings& st) {
    TextLayoutResult layout = LayoutAtSize(font, utf8, st);
    if (!st.shrinkToFit || layout.fits) return layout;
    // Step down 6% at a time: wrapped lines re-break at each size, so no single ratio is exact.
    const float smallest = st.size * std::clamp(st.minSizeFraction, 0.05f, 1.0f);
    TextLayoutSettings smaller = st;
    // Limiting the step to smallest makes the loop end: size 32 with a fraction of 0.4 goes to
    // 30.08, then about 28.28, and stops at 12.8 at the latest. If even that size is too large,
    // the result comes back with fits false.
    while (!layout.fits && smaller.size > smallest) {
        smaller.size = std::max(smallest, smaller.size * 0.94f);
        layout = LayoutAtSize(font, utf8, smaller);
    }
    return layout;
}

} // namespace engine

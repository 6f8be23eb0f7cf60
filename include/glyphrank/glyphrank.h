// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank as a library: the glyphs of the ink shapes of an image, and the glyph of a rank
// among those of many images, the same line as the glyphrank command prints.
//
// An image is a raster of bytes, one a pixel, row after row from the top: the byte 0 is ink,
// every other value background, as in the raw PGM (P5) files the command reads. A component is
// a group of ink pixels that touch horizontally, vertically or diagonally, with the command's
// edge rules (column 0 is entered only along column 0, row 0 only along row 0). Its glyph is
// its bounding box written row by row, '0' for its pixels and '1' for everything else in the
// box; glyphs are ranked in byte order of their texts, rank 1 the smallest, equal glyphs a rank
// each.
//
// Nothing here exits, prints or throws: a failure comes back as an Error with a message a
// caller can show. What one object holds is its own: different objects may be used from
// different threads at once; one object from one thread at a time. The memory a call holds
// beside its image follows the components open at once and the glyphs kept, as the command's:
// about an eighth of the image for its ink, never a copy of it. A thread keeps that memory for
// its next call where the image had 67108864 pixels or fewer (so that a thread going through
// pages maps it once), and gives it back at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define GLYPHRANK_API __attribute__((visibility("default")))
#else
#define GLYPHRANK_API
#endif

namespace glyphrank {

// The library's version, the packages': "MAJOR.MINOR.PATCH".
GLYPHRANK_API const char* version();

// An image someone else holds, used where it is, not copied: the first row's first pixel, the
// size, and the bytes from one row's start to the next's: the width where 0, at least the
// width either way (a negative stride reads rows that go up in memory). A row's pixels lie next
// to each other.
struct ImageView {
    const std::uint8_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t stride = 0;
};

// Why a call failed; no failure where kind is None. A failed call leaves what it returns
// empty, and a ranking as it was but for the image that failed.
struct Error {
    enum class Kind {
        None,
        CannotRead,   // a file that cannot be opened or read
        BadImage,     // a view with a size below 0, no pixels, or rows that overlap
        TooLarge,     // an image of more than 2147483647 pixels, the command's limit
        OutOfMemory,  // the system had no more
    };
    Kind kind = Kind::None;
    std::string message;
    int system_error = 0;  // CannotRead: the errno of the system's refusal, where it gave one

    explicit operator bool() const { return kind != Kind::None; }
};

// One component's glyph: its box (left column, top row, width, height, from 0), its pixel count
// and its text, width * height characters '0' and '1'.
struct GlyphInfo {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t area = 0;
    std::string text;
};

// The order of an image's glyphs: as the labeling finds their components complete, row by row
// from the top, or by text, equal texts in the order of their components' first pixels.
enum class GlyphOrder { Completion, Text };

// Every glyph of a component of more than min_area pixels of the image, given to each(glyph)
// as its component completes.
GLYPHRANK_API Error for_each_glyph(const ImageView& image, std::int32_t min_area,
                                   const std::function<void(const GlyphInfo&)>& each);
// The same, as a list in the order asked for.
GLYPHRANK_API Error glyphs(const ImageView& image, std::int32_t min_area, GlyphOrder order,
                           std::vector<GlyphInfo>& glyphs);

// A ranking over many images: images are added one at a time, and it keeps of their glyphs of
// more than min_area pixels the `deepest` smallest, as the command keeps K; then the glyph of
// any rank up to deepest, or of a range of them, is one pass away.
class GLYPHRANK_API Ranking {
  public:
    // deepest: the largest rank that will be asked for, from 1 (up to 2147483647); a ranking of
    // a deepest below 1 keeps nothing.
    Ranking(std::int32_t deepest, std::int32_t min_area);
    ~Ranking();
    Ranking(Ranking&&) noexcept;
    Ranking& operator=(Ranking&&) noexcept;
    Ranking(const Ranking&) = delete;
    Ranking& operator=(const Ranking&) = delete;

    // The image of a raw PGM file, read as the command reads it; a file that cannot be opened
    // adds no glyph, as in the command, and says why.
    Error add_file(const std::string& path);
    Error add_image(const ImageView& image);

    // The glyph of a rank (from 1), or none where fewer glyphs were added, the rank is below 1
    // or past deepest; or an OutOfMemory error.
    std::optional<std::string> glyph_of_rank(std::int32_t rank, Error* error = nullptr);
    // The glyphs of ranks first to last (inclusive), as many of them as there are.
    std::vector<std::string> glyphs_of_ranks(std::int32_t first, std::int32_t last,
                                             Error* error = nullptr);
    // How many glyphs of more than min_area pixels the images added held.
    std::int64_t glyphs() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace glyphrank

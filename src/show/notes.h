// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// What glyphrank-show tells a person of the images a list names, on standard error: why an
// image adds nothing or adds other glyphs than it seems to hold, and how many there were of what.
//
// An image adds no glyph when it cannot be opened, when its form gives no pixels (a bitmap or
// plain PNM, a colour image, a comment in the header, a PNG or TIFF file, which the simple
// header reader does not read), or when it holds no ink: a blank page, or a greyscale scan not
// thresholded, whose grey levels (pixels neither 0 nor the maximum value) count as background.
// Grey levels change the glyphs of a page that has ink too, and a 16-bit file is read a byte a
// pixel. Each cause is told for its first few images, one line each with the command that
// makes of such a file a black and white raw PGM (its names quoted for the shell), and the
// others are summed up at the end. The form is told from the file's first bytes, read again
// only for an image that gave nothing; grey levels from the raster as it is read (GreyLevels).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "companions/diagnostics.h"
#include "image.h"

// Whether the raster of the image being read holds a grey level: a byte that is neither 0 nor
// the image's maximum value.
class GreyLevels {
  public:
    // For the image read next, whose maximum value is read as white; nothing is grey where that
    // is no byte (a 16-bit file, told apart).
    void start() { seen_ = false; }
    void look(const ImageColor& image, const std::uint8_t* bytes, std::size_t count);
    bool seen() const { return seen_; }

  private:
    bool seen_ = false;
};

class ImageNotes {
  public:
    explicit ImageNotes(const Diagnostics& tell) : tell_(tell) {}

    // Tells what there is to tell of the image just read: the errno of its open where that
    // failed (0 where it opened), what it gave, and whether it held grey levels.
    void image(const std::string& name, int open_error, const ImageColor& image, bool grey);
    // Sums up the images that were not told one by one.
    void sum_up();

    std::int64_t images() const { return images_; }
    std::int64_t without_pixels() const { return without_pixels_; }
    std::int64_t components() const { return components_; }
    std::int64_t glyphs() const { return glyphs_; }

  private:
    // The causes, each told for its first few images and counted.
    enum Cause { CANNOT_OPEN, FORM, GREY, BLANK, SIXTEEN_BITS, CAUSES };
    void tell(Cause cause, const std::string& line);

    const Diagnostics& tell_;
    std::int64_t images_ = 0;
    std::int64_t without_pixels_ = 0;
    std::int64_t components_ = 0;
    std::int64_t glyphs_ = 0;
    std::int64_t counts_[CAUSES] = {};
};

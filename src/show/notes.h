// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// What glyphrank-show tells a person of the images a list names, on standard error: why an
// image adds nothing, and how many there were of what.
//
// An image adds no glyph when it cannot be opened, when its form gives no pixels (a bitmap or
// plain PNM, a colour image, a comment in the header, a PNG or TIFF file, which the simple
// header reader does not read), when it holds pixels but no ink (nothing is 0: a greyscale scan
// not thresholded), and a 16-bit file is read a byte a pixel. Each cause is told for its first
// few images, one line each with the command that converts such a file; the others are summed
// up at the end. The form is told from the file's first bytes, read again only for an image
// that gave nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "image.h"

class ImageNotes {
  public:
    explicit ImageNotes(std::FILE* out) : out_(out) {}

    // Tells what there is to tell of the image just read: the errno of its open where that
    // failed (0 where it opened), and what it gave.
    void image(const std::string& name, int open_error, const ImageColor& image);
    // Sums up the images that were not told one by one.
    void sum_up();

    std::int64_t images() const { return images_; }
    std::int64_t without_pixels() const { return without_pixels_; }
    std::int64_t components() const { return components_; }
    std::int64_t glyphs() const { return glyphs_; }

  private:
    // The causes, each told for its first few images and counted.
    enum Cause { CANNOT_OPEN, FORM, NO_INK, SIXTEEN_BITS, CAUSES };
    void tell(Cause cause, const std::string& line);

    std::FILE* out_;
    std::int64_t images_ = 0;
    std::int64_t without_pixels_ = 0;
    std::int64_t components_ = 0;
    std::int64_t glyphs_ = 0;
    std::int64_t counts_[CAUSES] = {};
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs to pictures, for people: a glyph drawn in text with its box's width, as a PBM image
// of its box, and a PNG crop of its page around the box.
//
// The glyph's text is its box row by row, so a box of WIDTH columns cuts it into rows: '0' is
// the component's pixel. Pictures are drawn from the glyph's stretches a row at a time and
// never hold the text whole, which for a large box can be gigabytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "components.h"
#include "glyph.h"
#include "image.h"

// Writes the glyph as `height` lines of `width` characters: '#' for '0', '.' for '1'. False
// when a write failed.
bool write_text_picture(const Glyph& glyph, std::int32_t width, std::FILE* out);

// Writes the glyph as a PBM (P4) image of width x height, black for the component's pixels.
// False when a write failed.
bool write_pbm(const Glyph& glyph, std::int32_t width, std::int32_t height, std::FILE* out);

// The margin around the box that the PNG crop shows, cut at the page's edges.
constexpr std::int32_t PNG_MARGIN = 16;

// Writes a PNG of the page around the component of glyph in box: the component in a strong
// colour, the page's other ink in grey, a frame around the box. page is the component's image
// as read again. False when a write failed, with errno set.
bool write_png(const ImageColor& page, const Glyph& glyph, const Extent& box, std::FILE* out);

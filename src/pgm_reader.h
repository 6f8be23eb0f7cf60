// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Bytes to ink bits: the raw PGM (P5) reader, which keeps of an image its header and its
// raster's ink, a bit a pixel.
//
// The header reader is deliberately simple: the first line is taken as the magic number
// unread (at most 99 characters), then width, height and maximum value are read as decimal
// integers separated by white space, then one byte, then the raster. Comment lines are not
// skipped and plain (P2) files are not decoded: such files read as images without pixels or
// without ink. A 16-bit file (maximum value above 255) is read one byte a pixel like any other,
// so each sample counts as two pixels. A header whose size is zero, negative or more than
// limits::MAX_PIXELS gives an image without pixels; a raster cut short by the end of the file
// keeps the rows it reached. Nothing is ever reported: a broken file yields an image with fewer
// pixels, never an error.
//
// The raster passes through a buffer that stays in cache, a chunk at a time, turned into bits
// by this run's row scan (scan/targets.h); the bytes themselves are not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>

#include "ink_bits.h"

// What the reader keeps of a header beside the size: the first line, as the magic number,
// and the maximum value, which no computation uses (glyphrank-show tells forms and grey
// levels by them).
struct PgmHeader {
    char magic[100] = {};  // NUL-terminated
    std::int32_t max_value = 0;
};

// Called with the raster's bytes as they are read, a chunk at a time, for a program that looks
// at more than the ink (glyphrank-show, for grey levels). Empty: no calls.
using RasterWatch = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

class PgmReader {
  public:
    // Called between chunks of the raster read, from now on (see WorkBreak).
    void set_work_break(WorkBreak work_break) { work_break_ = std::move(work_break); }
    // Given every chunk of the raster's bytes as it is read, from now on.
    void set_raster_watch(RasterWatch watch) { raster_watch_ = std::move(watch); }

    // Reads one image from the stream into header and bits (emptied first); leaves the stream
    // after the raster or in the failed state.
    void read(std::istream& in, PgmHeader& header, InkBits& bits) const;

    // Reads an image held in memory into bits (emptied first), as if from a P5 file of that
    // size whose raster is the rows: row(y) the first of the width bytes of row y.
    void read_rows(std::int32_t width, std::int32_t height,
                   const std::function<const std::uint8_t*(std::int32_t y)>& row,
                   InkBits& bits) const;

  private:
    void read_raster(std::istream& in, std::int64_t claimed, InkBits& bits) const;

    WorkBreak work_break_;
    RasterWatch raster_watch_;
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Bytes to ink runs: the raster of one image as the horizontal runs of its ink.
//
// InkRuns owns the runs of one image in row-major order and where each row's runs start. Every
// run is a maximal stretch of ink of one row, except in column 0 below row 0: a run that starts
// there is held as the pixel (0, y) and the rest from column 1, since column 0 is entered only
// along itself. Invariants: runs of a row are sorted by column and do not touch, except that
// split pair; row_starts has height + 1 entries, row y's runs being runs[row_starts[y] ..
// row_starts[y + 1]). While the raster is read, runs also holds spare slots past the last
// row's runs, where the scan writes ahead.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include "page_array.h"

// Ink pixels (first..last, inclusive) of one row.
struct Run {
    std::int32_t row;
    std::int32_t first;
    std::int32_t last;
};

struct InkRuns {
    std::int32_t width = 0;
    std::int32_t height = 0;  // rows held: a raster cut short keeps only the rows it reached
    std::int64_t bytes = 0;   // raster bytes read
    PageArray<Run> runs;
    std::vector<std::int32_t> row_starts{0};

    // Empties it, keeping the memory for the next image.
    void clear() {
        width = 0;
        height = 0;
        bytes = 0;
        runs.clear();
        row_starts.assign(1, 0);
    }

    // The runs of row y.
    const Run* row_begin(std::int32_t y) const { return runs.data() + row_starts[y]; }
    const Run* row_end(std::int32_t y) const { return runs.data() + row_starts[y + 1]; }
};

// Told of every row as soon as its runs are in InkRuns, while they are still in cache.
class RowListener {
  public:
    virtual void row_done(std::int32_t y) = 0;

  protected:
    ~RowListener() = default;
};

// Reads up to `claimed` raster bytes (rows of ink.width bytes) from the stream into ink, which
// must be clear but for its width, and tells the listener of each row as it is done. The bytes pass
// through a small buffer that stays in cache and are not kept, so memory follows the ink the file
// holds, not what its header claims. A raster cut short by the end of the file or a read error ends
// where the bytes end; the rest is background.
void read_ink_runs(std::istream& in, std::int64_t claimed, InkRuns& ink, RowListener& listener);

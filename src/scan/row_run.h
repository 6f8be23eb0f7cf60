// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// What the row scan gives and takes: runs of ink of a row, and the sink its bits go into. The
// scan depends on nothing else of the program; the reader and the labeling build on it.
#pragma once

#include <cstdint>

// Ink pixels first..end - 1 of one row.
struct RowRun {
    std::int32_t first;
    std::int32_t end;
};

// Where the scan appends the ink bits of a row: bit i of the stream is bit i % 64 of
// words[i / 64], set for ink. The next bit goes at `end`; the words past it that the appended
// bits reach must be there (the caller reserves them) and the bits past end in its word are
// cleared as bits arrive. `ink` gathers every ink bit appended, so that a row is known blank
// without a look at its words.
struct BitSink {
    std::uint64_t* words;
    std::int64_t end;
    std::uint64_t ink = 0;
};

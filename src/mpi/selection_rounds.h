// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The rounds of the distributed selection (selection.h) between the processes of an MPI job:
// the samples gathered at process 0, the splitters broadcast from it, the counts summed, and
// the last glyphs in play gathered there and ranked. Every call is made by every process, in
// the same order, also after a failure, as messages.h asks.
#pragma once

#include <cstdint>

#include "glyph.h"
#include "mpi/session.h"
#include "shortlist.h"

// The glyph of rank k + 1 among the glyphs of every process's candidates, at process 0: the
// status all processes agree on, NO_FAILURE (glyph set at process 0), EXIT_NO_GLYPH where
// there are fewer glyphs (glyphs: how many there are), or EXIT_OUT_OF_MEMORY. Takes the
// candidates' glyphs.
int select_glyph_of_rank(const Job& job, Shortlist& candidates, Glyph& glyph,
                         std::uint64_t& glyphs);

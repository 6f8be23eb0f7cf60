// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Shortlists of several processes into one: the bytes they exchange and the order in which
// they merge. The MPI driver moves the bytes; everything else is here, and tested without MPI.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "glyph.h"
#include "shortlist.h"

// Adds the glyphs of another shortlist (its k + 1 smallest) to candidates.
void merge_smallest(Shortlist& candidates, std::vector<Glyph> other);

// Glyphs and names as bytes and back, to pass them between processes: the number of items,
// then each glyph's code or name after its length. The unpack functions append and return
// false, leaving what they read, for bytes that the pack functions did not make.
std::string pack_glyphs(const std::vector<Glyph>& glyphs);
bool unpack_glyphs(std::string_view bytes, std::vector<Glyph>& glyphs);
std::string pack_names(const std::vector<std::string>& names);
bool unpack_names(std::string_view bytes, std::vector<std::string>& names);

// One step of the binomial tree that merges the shortlists of `ranks` processes into process
// 0: at step s (1, 2, 4, ...) a process whose number is an odd multiple of s sends its list to
// the process s below it and is done; one that is an even multiple receives from the process s
// above it, if there is one. At most log2(ranks) steps, and no process ever holds more than
// two lists.
struct MergeStep {
    enum { Receive, Send } action;
    int peer;
};
std::vector<MergeStep> merge_schedule(int rank, int ranks);

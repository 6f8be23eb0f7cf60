// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The glyph of rank k + 1 over the shortlists of an MPI job's processes, found without
// gathering them: sample-based distributed selection, here without MPI (selection_rounds.h
// moves the bytes).
//
// Every process holds a share of the glyphs still in play, in no order. A round: every process
// sends a random sample of its share, about SAMPLES in all, shares in proportion to their
// sizes; process 0 sorts the samples and picks two splitters around the sample whose
// estimated rank is the one sought, about two standard deviations of the estimate either side
// (choose_splitters); every process splits its share in place into the glyphs below the low
// splitter, those from it to the high one, and those above (Share::split), and the counts,
// summed over the processes, tell which part holds the rank (part_holding), which every process
// keeps. A round keeps about a twentieth of what was in play: few rounds, each of three small
// collectives, and no process ever holds more than its own share, the samples and, at the end,
// the last few glyphs, which are gathered and ranked exactly once they hold less than
// mpi_limits::SELECTION_GATHER_BYTES. The counts are exact, so an unlucky sample costs a round,
// never the answer; a round that keeps everything (equal glyphs) is followed by one around a
// single splitter, which leaves the rank among the glyphs equal to it, the answer, or takes
// them away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyph.h"

// The splitters of a round: the glyphs are split into those below low, those from low to high
// (inclusive) and those above high. A missing splitter bounds nothing.
struct Splitters {
    bool has_low = false;
    bool has_high = false;
    Glyph low;
    Glyph high;

    // One splitter: the middle part holds the glyphs equal to it alone.
    bool single() const { return has_low && has_high && low == high; }
};

// How many glyphs each part of a split holds, of one share or of all.
struct Counts {
    std::uint64_t below = 0;
    std::uint64_t within = 0;
    std::uint64_t above = 0;

    std::uint64_t total() const { return below + within + above; }
};

enum class Part { Below, Within, Above };

// A sampled glyph and how many glyphs of its share it stands for.
struct Sampled {
    Glyph glyph;
    double weight;
};

// One process's glyphs still in play.
class Share {
  public:
    explicit Share(std::vector<Glyph> glyphs) : glyphs_(std::move(glyphs)), end_(glyphs_.size()) {}

    std::uint64_t size() const { return end_ - begin_; }
    // The bytes the glyphs in play hold.
    std::uint64_t bytes() const;
    // About `wanted` glyphs of the share, chosen at random (the same for the same seed), but no
    // more than max_bytes of codes beyond the first.
    std::vector<Glyph> sample(std::uint64_t wanted, std::size_t max_bytes,
                              std::uint64_t seed) const;
    // Orders the share into the glyphs below, within and above the splitters, and counts them.
    Counts split(const Splitters& splitters);
    // Keeps one part of the last split.
    void keep(Part part);
    // The glyphs in play.
    const Glyph* begin() const { return glyphs_.data() + begin_; }
    const Glyph* end() const { return glyphs_.data() + end_; }

  private:
    std::vector<Glyph> glyphs_;
    std::size_t begin_ = 0;
    std::size_t end_;
    Counts split_;  // the last split's counts
};

// How many of a share's glyphs it samples, of `total` in play over all processes: about
// mpi_limits::SELECTION_SAMPLES in all, and at least one of a share that holds any.
std::uint64_t samples_wanted(std::uint64_t share, std::uint64_t total);

// Process 0: from the samples of every process, the splitters around the glyph of rank `rank`
// (from 0) among those in play; with single, the one splitter nearest to it. There must be a
// sample.
Splitters choose_splitters(std::vector<Sampled> samples, std::uint64_t rank, bool single);

// The part that holds rank (from 0) by the counts of all processes; rank becomes its rank
// within that part.
Part part_holding(const Counts& all, std::uint64_t& rank);
// How many glyphs a part holds.
std::uint64_t count_of(const Counts& counts, Part part);

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The glyph of rank k + 1 over the shortlists of an MPI job's processes, found without
// gathering them: sample-based distributed selection, here without MPI (selection_rounds.h
// runs its rounds over any group of processes).
//
// Every process holds a share of the glyphs still in play, in no order. A round: every process
// sends a random sample of its share, about SAMPLES in all, shares in proportion to their
// sizes; process 0 sorts the samples and picks two splitters around the sample whose
// estimated rank is the one sought, about two standard deviations of the estimate either side
// (choose_splitters); every process splits its share in place into the glyphs below the low
// splitter, those from it to the high one, and those above (Share::split), and the counts,
// summed over the processes, tell which part holds the rank (Selection::after_split), which
// every process keeps. A round keeps about a twentieth of what was in play: few rounds, each
// of three small collectives, and no process ever holds more than its own share, the samples
// and, at the end, the last few glyphs, which are gathered and ranked exactly once they hold
// less than mpi_limits::SELECTION_GATHER_BYTES. The counts are exact, so an unlucky sample
// costs a round, never the answer.
//
// A sample is a key, not a whole glyph: the glyph's characters from those that every glyph in
// play shares at its start (Selection::shared) on, at most a chunk of them, so that a round's
// samples are bounded in bytes whatever the glyphs hold. A key cut short stands for every
// glyph that begins with it; within the splitters are then those that begin with the high
// key too. The glyphs kept between two splitters share the start the splitters share, which
// every process then passes over: glyphs that share millions of characters are told apart a
// chunk at a time. A round that keeps everything is followed by one around a single key,
// which leaves the rank among the glyphs equal to it (the answer) or beginning with it (a
// chunk more is shared), or takes them away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyph.h"

// A glyph's characters from the shared start on, at most a chunk: `text`, and whether the glyph
// goes on past them (cut).
struct Key {
    Glyph text;
    bool cut = false;

    friend bool operator==(const Key& a, const Key& b) {
        return a.cut == b.cut && a.text == b.text;
    }
};

// The splitters of a round: the glyphs are split into those below low, those from low to high
// (inclusive, with those that begin with high where it is cut) and those above. A missing
// splitter bounds nothing.
struct Splitters {
    bool has_low = false;
    bool has_high = false;
    Key low;
    Key high;

    // One key: the middle part holds the glyphs equal to it, or beginning with it if cut.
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

// A sampled key and how many glyphs of its share it stands for.
struct Sampled {
    Key key;
    double weight;
};

// Whether a glyph, read from character `from` on, comes before the key, or after it and
// everything it stands for.
bool below(const Glyph& glyph, std::int64_t from, const Key& key);
bool above(const Glyph& glyph, std::int64_t from, const Key& key);

// One process's glyphs still in play.
class Share {
  public:
    explicit Share(std::vector<Glyph> glyphs) : glyphs_(std::move(glyphs)), end_(glyphs_.size()) {}

    std::uint64_t size() const { return end_ - begin_; }
    // The bytes the glyphs in play hold.
    std::uint64_t bytes() const;
    // Keys of about `wanted` glyphs of the share chosen at random (the same for the same seed),
    // their characters from `from` on, at most `chunk` of them; no more than max_bytes of keys
    // but for the first.
    std::vector<Key> sample(std::uint64_t wanted, std::size_t max_bytes, std::uint64_t seed,
                            std::int64_t from, std::int64_t chunk) const;
    // Orders the share into the glyphs below, within and above the splitters, each read from
    // character `from` on, and counts them.
    Counts split(const Splitters& splitters, std::int64_t from);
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

// The samples of every process, in process order, weighed: process p's samples (counts[p] of
// them) stand for its share (shares[p] glyphs) in equal parts.
std::vector<Sampled> weigh(std::vector<Key> samples, const std::vector<std::uint64_t>& shares,
                           const std::vector<std::uint64_t>& counts);

// Process 0: from the samples of every process, the splitters around the glyph of rank `rank`
// (from 0) among those in play; with single, the one key nearest to it. There must be a sample.
Splitters choose_splitters(std::vector<Sampled> samples, std::uint64_t rank, bool single);

// The part that holds rank (from 0) by the counts of all processes; rank becomes its rank
// within that part.
Part part_holding(const Counts& all, std::uint64_t& rank);
// How many glyphs a part holds.
std::uint64_t count_of(const Counts& counts, Part part);

// What every process knows alike of a selection, and the one rule that moves it on from a
// round's counts.
class Selection {
  public:
    // The glyph of rank `rank` (from 0) among `total` in play; rank < total.
    Selection(std::uint64_t rank, std::uint64_t total);

    std::uint64_t rank() const { return rank_; }
    std::uint64_t total() const { return total_; }
    // Characters that every glyph in play shares at its start: the keys begin after them.
    std::int64_t shared() const { return shared_; }
    // Whether the next round splits around a single key.
    bool single() const { return single_; }

    struct Step {
        Part keep;      // the part that holds the rank
        bool answered;  // its glyphs are all equal: any of them is the answer
    };
    // After a split around these splitters, with the counts of all processes.
    Step after_split(const Splitters& splitters, const Counts& all);

  private:
    std::uint64_t rank_;
    std::uint64_t total_;
    std::int64_t shared_ = 0;
    bool single_ = false;
};

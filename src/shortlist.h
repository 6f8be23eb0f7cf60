// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs to the ranking: the candidate list of a whole run, which keeps only the glyphs that
// can still be the answer.
//
// Glyphs are added one at a time, image after image. The list is ranked and cut back to the
// k + 1 smallest (the one of rank k + 1 at position k) whenever it holds its cut count,
// max(2 (k + 1), limits::SHORTLIST_CUT_COUNT) glyphs, or the glyphs added since the last cut
// hold more than the byte allowance (limits::SHORTLIST_PENDING_BYTES), and once more when the
// answer is asked for. So the work follows what is added: an image that adds nothing costs
// nothing, and a cut of n glyphs comes after at least n / 2 of them were added or the allowance
// was spent. The list holds fewer glyphs than its cut count, plus what fits the allowance.
//
// Invariant: once ranked(), the first k + 1 entries are the smallest glyphs of the last cut,
// the largest of them, the bound, at position k; every later entry is smaller than the bound,
// and every glyph added and no longer held is not smaller than it. A glyph that is not smaller
// than the bound is therefore never needed, and the glyph of rank k + 1 comes out as with one
// sort of everything at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyph.h"
#include "glyphrank_limits.h"

class Shortlist {
  public:
    struct Limits {
        std::size_t cut_count = limits::SHORTLIST_CUT_COUNT;
        std::size_t pending_bytes = limits::SHORTLIST_PENDING_BYTES;
    };

    // For the glyph of rank k + 1; k >= 0.
    explicit Shortlist(std::int32_t k, Limits limits);
    explicit Shortlist(std::int32_t k) : Shortlist(k, Limits{}) {}

    bool ranked() const { return ranked_; }
    // The glyph at position k while ranked(): only smaller glyphs are worth adding.
    const Glyph& bound() const { return glyphs_[kept_ - 1]; }
    // Adds a glyph unless the bound shows it is not needed; cuts when a limit is reached.
    void add(Glyph glyph);

    // Ranks and cuts what was added since the last cut: afterwards the list holds the k + 1
    // smallest glyphs, the one of rank k + 1 at position k, or every glyph if there are fewer.
    void finish();
    // After finish(): the glyph of rank k + 1, or null if fewer glyphs were added.
    const Glyph* glyph_of_rank() const;

    // The glyphs held, in no particular order before finish().
    const std::vector<Glyph>& glyphs() const { return glyphs_; }
    // How many times the list was ranked and cut, for the tests of its cost.
    std::size_t cuts() const { return cuts_; }

  private:
    void cut();

    std::vector<Glyph> glyphs_;
    std::int32_t k_;
    std::size_t kept_;  // k + 1
    std::size_t cut_count_;
    std::size_t pending_limit_;
    std::size_t pending_ = 0;        // glyphs added since the last cut
    std::size_t pending_bytes_ = 0;  // and the bytes they hold
    bool ranked_ = false;
    std::size_t cuts_ = 0;
};

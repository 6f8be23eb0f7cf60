// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs to the ranking: the candidate list of a whole run, which keeps only the glyphs that
// can still be the answer.
//
// Glyphs are added one at a time, image after image. The list is ranked once it holds k + 1,
// and then ranked and cut back to the k + 1 smallest (the one of rank k + 1 at position k)
// whenever it holds its cut count,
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
//
// An entry is a Glyph, or a glyph with more that orders equal glyphs among themselves (where
// each came from, for glyphrank-show): any type with operator< and held_bytes().
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "glyph.h"
#include "glyphrank_limits.h"
#include "select.h"

template <class Entry>
class BasicShortlist {
  public:
    struct Limits {
        std::size_t cut_count = limits::SHORTLIST_CUT_COUNT;
        std::size_t pending_bytes = limits::SHORTLIST_PENDING_BYTES;
    };

    // For the entry of rank k + 1; k >= 0.
    BasicShortlist(std::int32_t k, Limits limits)
        : k_(k),
          kept_(static_cast<std::size_t>(k) + 1),
          cut_count_(std::max(2 * kept_, limits.cut_count)),
          pending_limit_(limits.pending_bytes) {
        assert(k >= 0);
    }
    explicit BasicShortlist(std::int32_t k) : BasicShortlist(k, Limits{}) {}

    bool ranked() const { return ranked_; }
    // The entry at position k while ranked(): only smaller entries are worth adding.
    const Entry& bound() const { return entries_[kept_ - 1]; }

    // Adds an entry unless the bound shows it is not needed; cuts when a limit is reached.
    void add(Entry entry) {
        if (ranked_ && !(entry < bound())) return;
        pending_bytes_ += entry.held_bytes();
        ++pending_;
        entries_.push_back(std::move(entry));
        const std::size_t size = entries_.size();
        // The first k + 1 are ranked at once: a bound that soon spares encoding glyphs.
        if (size >= cut_count_ || (size > kept_ && pending_bytes_ > pending_limit_) ||
            (size == kept_ && !ranked_)) {
            cut();
        }
    }

    // Ranks and cuts what was added since the last cut: afterwards the list holds the k + 1
    // smallest entries, the one of rank k + 1 at position k, or every entry if there are fewer.
    void settle() {
        // A list that cannot reach position k yet has nothing to rank.
        if (pending_ > 0 && entries_.size() >= kept_) cut();
    }
    // After settle(): the entry of rank k + 1, or null if fewer were added.
    const Entry* glyph_of_rank() const {
        assert(pending_ == 0 || entries_.size() < kept_);  // settled
        return entries_.size() < kept_ ? nullptr : &entries_[kept_ - 1];
    }

    // The entries held, in no particular order before settle().
    const std::vector<Entry>& glyphs() const { return entries_; }
    // Gives them away, after settle(): the list is empty after.
    std::vector<Entry> release() {
        assert(pending_ == 0 || entries_.size() < kept_);  // settled
        pending_bytes_ = 0;
        std::vector<Entry> given = std::move(entries_);
        entries_.clear();
        return given;
    }
    // The position of the entry sought, the k of rank k + 1.
    std::int32_t k() const { return k_; }
    // How many times the list was ranked and cut: the bound changes only then.
    std::size_t cuts() const { return cuts_; }

  private:
    void cut() {
        keep_smallest(entries_, k_);
        ranked_ = true;
        pending_ = 0;
        pending_bytes_ = 0;
        ++cuts_;
        assert(holds_invariant());
    }

    // The invariant just after a cut: k + 1 entries, none greater than the bound at position
    // k. Linear in k, as the cut itself is.
    bool holds_invariant() const {
        if (entries_.size() != kept_) return false;
        const Entry& last = bound();
        return std::none_of(entries_.begin(), entries_.end(),
                            [&last](const Entry& entry) { return last < entry; });
    }

    std::vector<Entry> entries_;
    std::int32_t k_;
    std::size_t kept_;  // k + 1
    std::size_t cut_count_;
    std::size_t pending_limit_;
    std::size_t pending_ = 0;        // entries added since the last cut
    std::size_t pending_bytes_ = 0;  // and the bytes they hold
    bool ranked_ = false;
    std::size_t cuts_ = 0;
};

// The candidate list of glyphrank and glyphrank-mpi.
using Shortlist = BasicShortlist<Glyph>;
extern template class BasicShortlist<Glyph>;

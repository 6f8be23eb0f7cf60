// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "shortlist.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "select.h"

Shortlist::Shortlist(std::int32_t k, Limits limits)
    : k_(k),
      kept_(static_cast<std::size_t>(k) + 1),
      cut_count_(std::max(2 * kept_, limits.cut_count)),
      pending_limit_(limits.pending_bytes) {
    assert(k >= 0);
}

void Shortlist::add(Glyph glyph) {
    if (ranked_ && !(glyph < bound())) return;
    pending_bytes_ += glyph.held_bytes();
    ++pending_;
    glyphs_.push_back(std::move(glyph));
    const std::size_t size = glyphs_.size();
    if (size >= cut_count_ || (size > kept_ && pending_bytes_ > pending_limit_)) cut();
}

void Shortlist::finish() {
    // A list that cannot reach position k yet has nothing to rank.
    if (pending_ > 0 && glyphs_.size() >= kept_) cut();
}

const Glyph* Shortlist::glyph_of_rank() const {
    assert(pending_ == 0 || glyphs_.size() < kept_);  // finished
    if (glyphs_.size() < kept_) return nullptr;
    return &glyphs_[kept_ - 1];
}

void Shortlist::cut() {
    keep_smallest(glyphs_, k_);
    ranked_ = true;
    pending_ = 0;
    pending_bytes_ = 0;
    ++cuts_;
}

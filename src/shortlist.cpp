// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "shortlist.h"

#include <algorithm>

#include "select.h"

namespace {

std::size_t held_bytes(const std::vector<Glyph>& glyphs) {
    std::size_t bytes = 0;
    for (const Glyph& glyph : glyphs) bytes += glyph.held_bytes();
    return bytes;
}

}  // namespace

Shortlist::Shortlist(std::vector<Glyph>& candidates, std::int32_t k, Limits limits)
    : candidates_(candidates),
      k_(k),
      kept_(static_cast<std::size_t>(k) + 1),
      cut_count_(std::max(2 * kept_, limits.cut_count)),
      held_limit_(limits.held_bytes) {
    // A list handed over by the last image is ranked already, but rank whatever it holds.
    if (candidates_.size() >= kept_) {
        cut();
    } else {
        held_ = held_bytes(candidates_);
    }
}

void Shortlist::add(Glyph glyph) {
    if (ranked_ && !(glyph < bound())) return;
    held_ += glyph.held_bytes();
    candidates_.push_back(std::move(glyph));
    if (candidates_.size() >= cut_count_ || (candidates_.size() > kept_ && held_ > held_limit_)) {
        cut();
    }
}

void Shortlist::finish() {
    keep_smallest(candidates_, k_);
}

void Shortlist::cut() {
    keep_smallest(candidates_, k_);
    ranked_ = candidates_.size() == kept_;
    held_ = held_bytes(candidates_);
}

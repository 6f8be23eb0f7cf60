// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The ranking within one image: the driver's candidates while an image adds its glyphs.
//
// A page of many or huge glyphs must not hold them all, so the list is also ranked and cut
// while the image is handled: whenever it holds cut_count glyphs (at least twice what can
// still be the answer) or more than held_bytes bytes of glyphs beyond those. Once ranked,
// position k bounds the answer.
//
// Invariant: while ranked() holds, the list has exactly k + 1 glyphs, position k holds the
// largest of them, and every glyph of the run not in the list is not smaller than it. A glyph
// that is not smaller than the bound is therefore never needed, and the glyph of rank k + 1
// comes out the same as with one cut at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyph.h"

class Shortlist {
  public:
    struct Limits {
        std::size_t cut_count = 256;
        std::size_t held_bytes = std::size_t{64} << 20;
    };

    // k >= 0. The list may hold any glyphs, ranked or not.
    Shortlist(std::vector<Glyph>& candidates, std::int32_t k, Limits limits);
    Shortlist(std::vector<Glyph>& candidates, std::int32_t k)
        : Shortlist(candidates, k, Limits{}) {}

    bool ranked() const { return ranked_; }
    // The glyph at position k while ranked(): only smaller glyphs are worth adding.
    const Glyph& bound() const { return candidates_[kept_ - 1]; }
    // Adds a glyph unless the bound shows it is not needed; cuts when a limit is reached.
    void add(Glyph glyph);
    // The ranking step that ends every image: keeps the k + 1 smallest, rank k + 1 at k.
    void finish();

  private:
    void cut();

    std::vector<Glyph>& candidates_;
    std::int32_t k_;
    std::size_t kept_;
    std::size_t cut_count_;
    std::size_t held_limit_;
    std::size_t held_ = 0;  // bytes of the glyphs in the list
    bool ranked_ = false;
};

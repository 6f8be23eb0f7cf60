// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs to the ranking: what process_image needs of the list it adds an image's glyphs to,
// and that list for glyphrank and glyphrank-mpi, a Shortlist of plain glyphs.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "components.h"
#include "glyph.h"
#include "shortlist.h"

// While ranked(), only a glyph before bound() can still be the answer, and the bound changes
// only when cuts() does. keeps_equal(seed) says whether a glyph equal to the bound is still
// kept from the component whose first pixel is seed; add takes a glyph with its component's
// box and first pixel, or add_text its text where the list wants texts, not glyphs.
template <class List>
concept TakesGlyphs = requires(List& list, Glyph glyph, const Extent& box, std::int64_t seed) {
    list.add(std::move(glyph), box, seed);
};

template <class List>
concept TakesTexts = requires(List& list, std::string text, const Extent& box, std::int64_t seed) {
    list.add_text(std::move(text), box, seed);
};

template <class List>
concept BoundList = requires(const List& view, std::int64_t seed) {
    { view.ranked() } -> std::same_as<bool>;
    { view.bound() } -> std::convertible_to<const Glyph&>;
    { view.cuts() } -> std::same_as<std::size_t>;
    { view.keeps_equal(seed) } -> std::same_as<bool>;
};

template <class List>
concept TakesGlyphsOrTexts = TakesGlyphs<List> || TakesTexts<List>;

template <class List>
concept CandidateList = BoundList<List> && TakesGlyphsOrTexts<List>;

// A Shortlist of plain glyphs as process_image's list: it keeps nothing of where a glyph came
// from, and a glyph equal to the bound is never kept, as equal glyphs are one.
class PlainCandidates {
  public:
    explicit PlainCandidates(Shortlist& list) : list_(list) {}

    bool ranked() const { return list_.ranked(); }
    const Glyph& bound() const { return list_.bound(); }
    std::size_t cuts() const { return list_.cuts(); }
    bool keeps_equal(std::int64_t) const { return false; }
    void add(Glyph glyph, const Extent&, std::int64_t) { list_.add(std::move(glyph)); }

  private:
    Shortlist& list_;
};

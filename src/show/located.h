// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs with where they come from, for glyphrank-show: the image of the list and the
// component's box.
//
// The glyph of rank K comes out exactly as in glyphrank, through the same extraction and the
// same shortlist: only its entries carry their origin too, and equal glyphs are ordered by it
// (images in list order, components in the order the scan meets them). Of the glyphs equal to
// the one of rank K, all that come before it in that order are then among the k + 1 kept, the
// first occurrence with them: no second pass over the list is needed, and a list that can be
// read only once (a pipe) serves as well. Each image's name is held once, shared by its
// entries, and only while an entry needs it.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "components.h"
#include "glyph.h"
#include "shortlist.h"

struct Origin {
    std::uint64_t image;  // its place among the names of the list, from 0
    std::int64_t seed;    // the component's first pixel, y * width + x: the scan's order
    Extent box;           // the component's box and pixel count
    std::shared_ptr<const std::string> name;  // the image's name as written in the list

    friend bool operator<(const Origin& a, const Origin& b) {
        return a.image != b.image ? a.image < b.image : a.seed < b.seed;
    }
};

struct LocatedGlyph {
    Glyph glyph;
    Origin origin;

    std::size_t held_bytes() const { return glyph.held_bytes() + sizeof(Origin); }
    // By glyph, then equal glyphs by origin.
    friend bool operator<(const LocatedGlyph& a, const LocatedGlyph& b) {
        const Glyph::Order o = order(a.glyph, b.glyph);
        if (o == Glyph::Order::Equal) return a.origin < b.origin;
        return o == Glyph::Order::Prefix || o == Glyph::Order::Less;
    }
};

// The candidate list of glyphrank-show, which process_image fills as a Shortlist.
class LocatedShortlist {
  public:
    explicit LocatedShortlist(std::int32_t k) : list_(k) {}

    // The image whose glyphs come next, by its name as written in the list.
    void start_image(const std::string& name) {
        name_ = std::make_shared<const std::string>(name);
        ++images_;
    }

    bool ranked() const { return list_.ranked(); }
    const Glyph& bound() const { return list_.bound().glyph; }
    std::size_t cuts() const { return list_.cuts(); }
    // A glyph equal to the bound's is kept from a component that comes before the bound's own:
    // components are not judged in the order of their first pixels.
    // Both after start_image(): the glyphs are of the image it named.
    bool keeps_equal(std::int64_t seed) const {
        assert(images_ > 0);
        return Origin{images_ - 1, seed, {}, nullptr} < list_.bound().origin;
    }
    void add(Glyph glyph, const Extent& box, std::int64_t seed) {
        assert(images_ > 0);
        list_.add({std::move(glyph), {images_ - 1, seed, box, name_}});
    }
    void settle() { list_.settle(); }

    // After settle(): the first occurrence, in list order, of the glyph of rank k + 1, or null
    // if fewer glyphs were added.
    const LocatedGlyph* first_of_rank() const {
        const LocatedGlyph* answer = list_.glyph_of_rank();
        if (answer == nullptr) return nullptr;
        const LocatedGlyph* first = answer;
        for (const LocatedGlyph& entry : list_.glyphs()) {
            if (entry.glyph == answer->glyph && entry.origin < first->origin) first = &entry;
        }
        return first;
    }

  private:
    BasicShortlist<LocatedGlyph> list_;
    std::shared_ptr<const std::string> name_;
    std::uint64_t images_ = 0;
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/selection.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <random>
#include <utility>

#include "mpi/mpi_limits.h"

bool below(const Glyph& glyph, std::int64_t from, const Key& key) {
    const Glyph::Order order = order_from(glyph, from, key.text);
    return order == Glyph::Order::Prefix || order == Glyph::Order::Less;
}

bool above(const Glyph& glyph, std::int64_t from, const Key& key) {
    const Glyph::Order order = order_from(glyph, from, key.text);
    // A glyph that begins with a key cut short is among those the key stands for.
    return order == Glyph::Order::Greater || (order == Glyph::Order::Extends && !key.cut);
}

std::uint64_t Share::bytes() const {
    std::uint64_t bytes = 0;
    for (const Glyph* glyph = begin(); glyph != end(); ++glyph)
        bytes += sizeof(Glyph) + glyph->code().size();
    return bytes;
}

std::vector<Key> Share::sample(std::uint64_t wanted, std::size_t max_bytes, std::uint64_t seed,
                               std::int64_t from, std::int64_t chunk) const {
    std::vector<Key> sampled;
    if (size() == 0) return sampled;
    std::mt19937_64 random(seed);
    std::size_t bytes = 0;
    for (std::uint64_t i = 0; i < wanted; ++i) {
        const Glyph& glyph = glyphs_[begin_ + static_cast<std::size_t>(random() % size())];
        Key key{glyph.part(from, chunk), glyph.length() > from + chunk};
        if (!sampled.empty() && bytes + key.text.code().size() > max_bytes) break;
        bytes += key.text.code().size();
        sampled.push_back(std::move(key));
    }
    return sampled;
}

// Three ways in one pass: [begin, low) below, [low, high) within, [high, end) above.
Counts Share::split(const Splitters& splitters, std::int64_t from) {
    std::size_t low = begin_;
    std::size_t at = begin_;
    std::size_t high = end_;
    while (at < high) {
        const Glyph& glyph = glyphs_[at];
        if (splitters.has_low && below(glyph, from, splitters.low)) {
            std::swap(glyphs_[low++], glyphs_[at++]);
        } else if (splitters.has_high && above(glyph, from, splitters.high)) {
            std::swap(glyphs_[at], glyphs_[--high]);
        } else {
            ++at;
        }
    }
    split_ = {low - begin_, high - low, end_ - high};
    return split_;
}

// Only the bounds move; the glyphs of the other parts stay in the vector, out of play. The bounds
// come from this process's own counts, not the sums.
void Share::keep(Part part) {
    const std::size_t within = begin_ + static_cast<std::size_t>(split_.below);
    const std::size_t above = within + static_cast<std::size_t>(split_.within);
    switch (part) {
        case Part::Below:
            end_ = within;
            break;
        case Part::Within:
            begin_ = within;
            end_ = above;
            break;
        case Part::Above:
            begin_ = above;
            break;
    }
    // The counts were relative to the old bounds, so another split must come before the next keep.
    split_ = {};
}

std::uint64_t samples_wanted(std::uint64_t share, std::uint64_t total) {
    if (share == 0) return 0;
    // In doubles, so that the product cannot overflow. A share of 1000 in a total of 1000000 gives
    // 4.096, so 4 samples; a share of 10 gives 0.04, raised to 1.
    const double wanted = static_cast<double>(mpi_limits::SELECTION_SAMPLES) *
                          static_cast<double>(share) / static_cast<double>(total);
    return std::min(share,
                    std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::lround(wanted))));
}

std::vector<Sampled> weigh(std::vector<Key> samples, const std::vector<std::uint64_t>& shares,
                           const std::vector<std::uint64_t>& counts) {
    assert(shares.size() == counts.size());
    std::vector<Sampled> weighed;
    weighed.reserve(samples.size());
    std::size_t at = 0;
    for (std::size_t process = 0; process < shares.size(); ++process) {
        for (std::uint64_t i = 0; i < counts[process] && at < samples.size(); ++i) {
            weighed.push_back({std::move(samples[at++]), static_cast<double>(shares[process]) /
                                                             static_cast<double>(counts[process])});
        }
    }
    return weighed;
}

Splitters choose_splitters(std::vector<Sampled> samples, std::uint64_t rank, bool single) {
    assert(!samples.empty());
    // By text; of equal texts the key of a glyph that ends there first, as it comes before
    // those that go on.
    std::sort(samples.begin(), samples.end(), [](const Sampled& a, const Sampled& b) {
        const Glyph::Order o = order(a.key.text, b.key.text);
        if (o == Glyph::Order::Equal) return !a.key.cut && b.key.cut;
        return o == Glyph::Order::Prefix || o == Glyph::Order::Less;
    });
    // The sample whose share of the estimate holds the rank.
    std::size_t at = 0;
    for (double below = 0; at + 1 < samples.size(); ++at) {
        below += samples[at].weight;
        if (below > static_cast<double>(rank)) break;
    }
    Splitters splitters;
    if (single) {
        splitters = {true, true, samples[at].key, samples[at].key};
        return splitters;
    }
    const auto spread = static_cast<std::size_t>(
        std::ceil(mpi_limits::SELECTION_SPREAD * std::sqrt(static_cast<double>(samples.size()))));
    // Reads no sample past the last: at + spread must be one of them.
    if (at >= spread) {
        splitters.has_low = true;
        splitters.low = samples[at - spread].key;
    }
    if (at + spread < samples.size()) {
        splitters.has_high = true;
        splitters.high = samples[at + spread].key;
    }
    return splitters;
}

// With counts 10, 5 and 20, rank 12 becomes rank 2 within, and rank 17 becomes rank 2 above.
Part part_holding(const Counts& all, std::uint64_t& rank) {
    assert(rank < all.total());
    if (rank < all.below) return Part::Below;
    rank -= all.below;
    if (rank < all.within) return Part::Within;
    rank -= all.within;
    return Part::Above;
}

std::uint64_t count_of(const Counts& counts, Part part) {
    switch (part) {
        case Part::Below:
            return counts.below;
        case Part::Within:
            return counts.within;
        case Part::Above:
            return counts.above;
    }
    assert(false && "a part of three");
    return 0;
}

Selection::Selection(std::uint64_t rank, std::uint64_t total) : rank_(rank), total_(total) {
    assert(rank < total);
}

Selection::Step Selection::after_split(const Splitters& splitters, const Counts& all) {
    assert(all.total() == total_);
    const Part part = part_holding(all, rank_);
    const std::uint64_t kept = count_of(all, part);
    std::int64_t shared_more = 0;
    if (part == Part::Within && splitters.has_low && splitters.has_high) {
        // What lies between two texts begins with what both begin with.
        shared_more = common_prefix(splitters.low.text, splitters.high.text);
    }
    const bool answered = part == Part::Within && splitters.single() && !splitters.low.cut;
    // A round around a single key always moves on: its own glyph is within, so another part is
    // smaller, and within is the answer or shares the key.
    assert(!splitters.single() || kept < total_ || answered || shared_more > 0);
    // A round that kept everything and learned nothing splits around one key next.
    single_ = kept == total_ && shared_more == 0;
    shared_ += shared_more;
    total_ = kept;
    return {part, answered};
}

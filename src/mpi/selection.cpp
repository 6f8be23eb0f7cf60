// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/selection.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <random>
#include <utility>

#include "mpi/mpi_limits.h"

std::uint64_t Share::bytes() const {
    std::uint64_t bytes = 0;
    for (const Glyph* glyph = begin(); glyph != end(); ++glyph)
        bytes += sizeof(Glyph) + glyph->code().size();
    return bytes;
}

std::vector<Glyph> Share::sample(std::uint64_t wanted, std::size_t max_bytes,
                                 std::uint64_t seed) const {
    std::vector<Glyph> sampled;
    // An empty share must leave here: the remainder by size() below would divide by zero.
    if (size() == 0) return sampled;
    std::mt19937_64 random(seed);
    std::size_t bytes = 0;
    for (std::uint64_t i = 0; i < wanted; ++i) {
        // Drawn with replacement, so the same glyph can come up more than once.
        const Glyph& glyph = glyphs_[begin_ + static_cast<std::size_t>(random() % size())];
        // The first glyph is taken whatever its size. With max_bytes 100 and codes of 70 and then
        // 40 bytes, the sample ends after the first.
        if (!sampled.empty() && bytes + glyph.code().size() > max_bytes) break;
        bytes += glyph.code().size();
        sampled.push_back(glyph);
    }
    return sampled;
}

// Three ways in one pass: [begin, low) below, [low, high) within, [high, end) above.
Counts Share::split(const Splitters& splitters) {
    std::size_t low = begin_;
    std::size_t at = begin_;
    std::size_t high = end_;
    while (at < high) {
        const Glyph& glyph = glyphs_[at];
        if (splitters.has_low && glyph < splitters.low) {
            // The glyph that comes back from low has been looked at already and belongs within (or
            // is this same one), so at may move on.
            std::swap(glyphs_[low++], glyphs_[at++]);
        } else if (splitters.has_high && splitters.high < glyph) {
            // The glyph that comes down from the top has not been looked at yet, so at stays; the
            // loop ends because high shrinks.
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

Splitters choose_splitters(std::vector<Sampled> samples, std::uint64_t rank, bool single) {
    assert(!samples.empty());
    std::sort(samples.begin(), samples.end(),
              [](const Sampled& a, const Sampled& b) { return a.glyph < b.glyph; });
    // The sample whose share of the estimate holds the rank.
    std::size_t at = 0;
    // With weights of 10 each and rank 25, the sums run 10, 20, 30 and at stops at 2. The bound on
    // at leaves the last sample for a rank beyond the estimate.
    for (double below = 0; at + 1 < samples.size(); ++at) {
        below += samples[at].weight;
        if (below > static_cast<double>(rank)) break;
    }
    Splitters splitters;
    if (single) {
        splitters = {true, true, samples[at].glyph, samples[at].glyph};
        return splitters;
    }
    // 4096 samples give a spread of 2 * 64 = 128 places either side.
    const auto spread = static_cast<std::size_t>(
        std::ceil(mpi_limits::SELECTION_SPREAD * std::sqrt(static_cast<double>(samples.size()))));
    // Too near the start there is no low splitter, and the part within reaches down to the
    // smallest glyph; the test also keeps at - spread from wrapping around.
    if (at >= spread) {
        splitters.has_low = true;
        splitters.low = samples[at - spread].glyph;
    }
    if (at + spread < samples.size()) {
        splitters.has_high = true;
        splitters.high = samples[at + spread].glyph;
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
    return 0;
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The rounds of the distributed selection (selection.h) between the processes of a group: the
// samples gathered at process 0, the splitters broadcast from it, the counts summed, and the
// last glyphs in play gathered there and ranked. Every call is made by every process, in the
// same order, also after a failure, so that the processes stay in step.
//
// A Group is this process's view of the processes (messages.h has MPI's; the tests simulate
// one with threads):
//   rank(), ranks()                  this process's number and how many there are
//   sum(values, count)               each of count numbers summed over every process, in place
//   max(values, count)               the same with the largest
//   agree(status)                    the highest status of every process, on every process
//   gather(bytes, take)              each process's bytes (null where it could not make
//                                    them) to process 0, which calls take(process, bytes) for
//                                    each in process order; false at process 0 where one
//                                    failed or could not be held
//   broadcast(bytes, made)           process 0's bytes (made: whether it could make them) on
//                                    every process; false where they are not there
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exit_status.h"
#include "glyph.h"
#include "mpi/mpi_limits.h"
#include "mpi/packing.h"
#include "mpi/selection.h"
#include "select.h"

// The bounds of a selection (mpi_limits.h has the reasons for their values; tests make them
// small, so that few glyphs take many rounds).
struct SelectionLimits {
    std::uint64_t gather_bytes = mpi_limits::SELECTION_GATHER_BYTES;
    std::size_t sample_bytes = mpi_limits::SELECTION_SAMPLE_BYTES;
};

namespace selection_rounds {

// What one process may send of its samples in a round, and the longest key: an equal part of
// the samples' bytes each, a key a quarter of it at most (in the bits form, eight characters a
// byte), so that process 0 holds no more than that of samples however large the glyphs.
struct SampleBudget {
    std::size_t bytes;
    std::int64_t chunk;  // characters
};
inline SampleBudget sample_budget(const SelectionLimits& limits, int ranks) {
    const std::size_t bytes = std::max(limits.sample_bytes / static_cast<std::size_t>(ranks),
                                       mpi_limits::SELECTION_SAMPLE_BYTES_LEAST);
    return {bytes, static_cast<std::int64_t>(8 * (bytes / mpi_limits::SELECTION_KEY_SHARE))};
}

// Each round and each process draws samples of its own: the round in the high half of the
// seed, the process in the low one.
inline std::uint64_t sample_seed(std::uint64_t round, int rank) {
    return round << 32 | static_cast<std::uint32_t>(rank);
}

// The glyphs of every process appended to `into` at process 0; false where a process could not
// make or hold them.
template <class Group>
bool gather_glyphs(Group& group, const std::vector<Glyph>& mine, std::vector<Glyph>& into) {
    std::string packed;
    const bool made = unless_out_of_memory([&] { packed = pack_glyphs(mine); }) == NO_FAILURE;
    bool held = true;
    const bool gathered = group.gather(made ? &packed : nullptr, [&](int,
                                                                     const std::string& bytes) {
        bool unpacked = false;
        held = held &&
               unless_out_of_memory([&] { unpacked = unpack_glyphs(bytes, into); }) == NO_FAILURE &&
               unpacked;
    });
    return made && gathered && held;
}

// A round's splitters, chosen at process 0 from every process's samples and broadcast; false
// where a process could not make or hold its part.
template <class Group>
bool share_splitters(Group& group, const Share& share, const Selection& selection,
                     const SampleBudget& budget, std::uint64_t round, Splitters& splitters) {
    std::string packed;
    bool made = unless_out_of_memory([&] {
                    const std::vector<Key> sample = share.sample(
                        samples_wanted(share.size(), selection.total()), budget.bytes,
                        sample_seed(round, group.rank()), selection.shared(), budget.chunk);
                    packed = pack_sample(share.size(), sample);
                }) == NO_FAILURE;
    std::vector<Key> samples;
    std::vector<std::uint64_t> shares;
    std::vector<std::uint64_t> counts;
    bool held = true;
    const bool gathered =
        group.gather(made ? &packed : nullptr, [&](int, const std::string& bytes) {
            bool unpacked = false;
            held = held && unless_out_of_memory([&] {
                               std::uint64_t share_size = 0;
                               const std::size_t before = samples.size();
                               unpacked = unpack_sample(bytes, share_size, samples);
                               shares.push_back(share_size);
                               counts.push_back(samples.size() - before);
                           }) == NO_FAILURE &&
                   unpacked;
        });
    made = made && gathered && held;
    packed.clear();
    if (group.rank() == 0 && made) {
        made = unless_out_of_memory([&] {
                   splitters = choose_splitters(weigh(std::move(samples), shares, counts),
                                                selection.rank(), selection.single());
                   packed = pack_splitters(splitters);
               }) == NO_FAILURE;
    }
    if (!group.broadcast(packed, made)) return false;
    if (group.rank() == 0) return true;
    bool unpacked = false;
    return unless_out_of_memory([&] { unpacked = unpack_splitters(packed, splitters); }) ==
               NO_FAILURE &&
           unpacked;
}

// The first glyph in play of the first process that holds one, at process 0.
template <class Group>
int fetch_first(Group& group, const Share& share, Glyph& glyph) {
    const auto ranks = static_cast<std::uint64_t>(group.ranks());
    std::uint64_t first = share.size() > 0 ? ranks - static_cast<std::uint64_t>(group.rank()) : 0;
    group.max(&first, 1);
    const bool holder = static_cast<std::uint64_t>(group.rank()) == ranks - first;
    std::vector<Glyph> fetched;
    const bool moved = gather_glyphs(
        group, holder ? std::vector<Glyph>{*share.begin()} : std::vector<Glyph>{}, fetched);
    if (group.rank() == 0 && moved) glyph = std::move(fetched.front());
    return group.agree(moved ? NO_FAILURE : EXIT_OUT_OF_MEMORY);
}

// The glyphs in play gathered at process 0 and ranked there.
template <class Group>
int rank_gathered(Group& group, const Share& share, std::uint64_t rank, Glyph& glyph) {
    std::vector<Glyph> last;
    bool done = gather_glyphs(group, std::vector<Glyph>(share.begin(), share.end()), last);
    if (group.rank() == 0 && done) {
        done = unless_out_of_memory([&] {
                   keep_smallest(last, static_cast<std::int32_t>(rank));
                   glyph = std::move(last[static_cast<std::size_t>(rank)]);
               }) == NO_FAILURE;
    }
    return group.agree(done ? NO_FAILURE : EXIT_OUT_OF_MEMORY);
}

}  // namespace selection_rounds

// The glyph of rank `rank` (from 0) among the glyphs of every process's `mine`, at process 0:
// the status all processes agree on, NO_FAILURE (glyph set at process 0), EXIT_NO_GLYPH where
// there are fewer glyphs (glyphs: how many there are), or EXIT_OUT_OF_MEMORY.
template <class Group>
int select_glyph_of_rank(Group& group, std::vector<Glyph> mine, std::uint64_t rank, Glyph& glyph,
                         std::uint64_t& glyphs, const SelectionLimits& limits = {}) {
    using namespace selection_rounds;
    const SampleBudget budget = sample_budget(limits, group.ranks());
    Share share(std::move(mine));
    std::uint64_t total = share.size();
    group.sum(&total, 1);
    // Fewer glyphs than rank + 1: no process had more to cut, so they are all here.
    glyphs = total;
    if (rank >= total) return EXIT_NO_GLYPH;
    Selection selection(rank, total);
    for (std::uint64_t round = 0;; ++round) {
        if (selection.total() == 1) return fetch_first(group, share, glyph);
        std::uint64_t bytes = share.bytes();
        group.sum(&bytes, 1);
        if (bytes <= limits.gather_bytes) {
            return rank_gathered(group, share, selection.rank(), glyph);
        }
        Splitters splitters;
        const bool shared = share_splitters(group, share, selection, budget, round, splitters);
        if (group.agree(shared ? NO_FAILURE : EXIT_OUT_OF_MEMORY) != NO_FAILURE) {
            return EXIT_OUT_OF_MEMORY;
        }
        const bool whole_keys = selection.shared() == 0;
        const Counts counts = share.split(splitters, selection.shared());
        std::uint64_t all[3] = {counts.below, counts.within, counts.above};
        group.sum(all, 3);
        const Selection::Step step = selection.after_split(splitters, {all[0], all[1], all[2]});
        share.keep(step.keep);
        if (step.answered) {
            // Every glyph kept is the answer: the key itself where it is a whole glyph.
            if (!whole_keys) return fetch_first(group, share, glyph);
            if (group.rank() == 0) glyph = splitters.low.text;
            return NO_FAILURE;
        }
    }
}

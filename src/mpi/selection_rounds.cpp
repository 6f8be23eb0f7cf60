// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/selection_rounds.h"

#include <mpi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exit_status.h"
#include "mpi/messages.h"
#include "mpi/mpi_limits.h"
#include "mpi/packing.h"
#include "mpi/selection.h"
#include "select.h"

namespace {

// A collective call, like the one below: every process must reach it at the same point, and all
// get the same total.
std::uint64_t sum(std::uint64_t value) {
    std::uint64_t total = 0;
    MPI_Allreduce(&value, &total, 1, MPI_UINT64_T, MPI_SUM, MPI_COMM_WORLD);
    return total;
}

Counts sum(const Counts& counts) {
    const std::uint64_t mine[3] = {counts.below, counts.within, counts.above};
    std::uint64_t all[3] = {0, 0, 0};
    MPI_Allreduce(mine, all, 3, MPI_UINT64_T, MPI_SUM, MPI_COMM_WORLD);
    return {all[0], all[1], all[2]};
}

// The glyphs of every process at process 0, appended to glyphs there; false where a process
// could not make or hold them.
bool gather_at_0(const Job& job, const std::vector<Glyph>& mine, std::vector<Glyph>& glyphs) {
    std::string packed;
    // A failure is only noted here, since process 0 waits for a message from this process in any
    // case.
    bool made = unless_out_of_memory([&] { packed = pack_glyphs(mine); }) == NO_FAILURE;
    if (job.rank != 0) {
        send_bytes(made ? &packed : nullptr, 0);
        // Tells only whether this process packed its own glyphs, so the result can differ between
        // processes until they agree on a status.
        return made;
    }
    // Process 0's own glyphs come first and the others follow in order of rank; share_splitters
    // relies on this order to match samples with their weights.
    if (made) made = unless_out_of_memory([&] { glyphs = mine; }) == NO_FAILURE;
    for (int process = 1; process < job.ranks; ++process) {
        // Every process's bytes are taken, also after a failure, to keep them in step.
        const bool received = receive_bytes(process, packed);
        bool unpacked = false;
        // After a failure nothing more is unpacked, and glyphs may be left with only some of the
        // lists.
        if (made && received &&
            unless_out_of_memory([&] { unpacked = unpack_glyphs(packed, glyphs); }) != NO_FAILURE) {
            unpacked = false;
        }
        made = made && unpacked;
    }
    return made;
}

// The splitters as bytes: which there are, then the glyphs.
std::string pack_splitters(const Splitters& splitters) {
    std::vector<Glyph> glyphs;
    if (splitters.has_low) glyphs.push_back(splitters.low);
    if (splitters.has_high) glyphs.push_back(splitters.high);
    // The first byte is 0 for no splitter, 1 for low alone, 2 for high alone and 3 for both.
    std::string bytes(1, static_cast<char>(splitters.has_low | splitters.has_high << 1));
    bytes += pack_glyphs(glyphs);
    return bytes;
}

bool unpack_splitters(const std::string& bytes, Splitters& splitters) {
    std::vector<Glyph> glyphs;
    // The test for empty comes first because substr(1) of an empty view throws.
    if (bytes.empty() || !unpack_glyphs(std::string_view(bytes).substr(1), glyphs)) return false;
    splitters.has_low = (bytes[0] & 1) != 0;
    splitters.has_high = (bytes[0] & 2) != 0;
    // The flags must match the number of glyphs, or front and back below could read an empty
    // vector.
    if (glyphs.size() != static_cast<std::size_t>(splitters.has_low + splitters.has_high))
        return false;
    // With a single glyph front and back are the same one, so either flag alone finds its
    // splitter; with two, low was packed first.
    if (splitters.has_low) splitters.low = glyphs.front();
    if (splitters.has_high) splitters.high = glyphs.back();
    return true;
}

// A round's splitters, chosen at process 0 from every process's sample and broadcast.
bool share_splitters(const Job& job, const Share& share, std::uint64_t total, std::uint64_t rank,
                     bool single, std::uint64_t round, Splitters& splitters) {
    std::vector<Glyph> sample;
    bool made = unless_out_of_memory([&] {
                    // The seed differs by round, so that a round does not repeat the draws of an
                    // unlucky one, and by rank: round 2 on process 3 uses 2000009. With 4
                    // processes each may send 4 MiB of codes.
                    sample = share.sample(
                        samples_wanted(share.size(), total),
                        mpi_limits::SELECTION_SAMPLE_BYTES / static_cast<std::size_t>(job.ranks),
                        round * 1000003 + static_cast<std::uint64_t>(job.rank));
                }) == NO_FAILURE;
    // Each process's share and sample size, for the samples' weights.
    const std::uint64_t mine[2] = {share.size(), sample.size()};
    // Two numbers for each process, at process 0 alone; the others pass a buffer that MPI_Gather
    // does not use there.
    std::vector<std::uint64_t> sizes(job.rank == 0 ? 2 * static_cast<std::size_t>(job.ranks) : 0);
    MPI_Gather(mine, 2, MPI_UINT64_T, sizes.data(), 2, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    std::vector<Glyph> samples;
    // The call stands before made in the condition so that it runs on every process; the other way
    // round, a process that had failed would skip its send and leave process 0 waiting.
    made = gather_at_0(job, made ? sample : std::vector<Glyph>(), samples) && made;
    std::string packed;
    if (job.rank == 0 && made) {
        made = unless_out_of_memory([&] {
                   std::vector<Sampled> weighted;
                   std::size_t at = 0;
                   for (int process = 0; process < job.ranks; ++process) {
                       const std::uint64_t held = sizes[2 * static_cast<std::size_t>(process)];
                       const std::uint64_t count = sizes[2 * static_cast<std::size_t>(process) + 1];
                       // The samples lie in order of rank, so each process's count tells where its
                       // run ends. A share of 1000 with 4 samples gives each a weight of 250; a
                       // count of 0 skips the loop and so the division.
                       for (std::uint64_t i = 0; i < count && at < samples.size(); ++i) {
                           weighted.push_back(
                               {std::move(samples[at++]),
                                static_cast<double>(held) / static_cast<double>(count)});
                       }
                   }
                   splitters = choose_splitters(std::move(weighted), rank, single);
                   packed = pack_splitters(splitters);
               }) == NO_FAILURE;
    }
    // Reached by every process, also when process 0 has failed: its mark then makes the others
    // return false too.
    if (!broadcast_bytes(job.rank, packed, made)) return false;
    if (job.rank == 0) return true;
    bool unpacked = false;
    return unless_out_of_memory([&] { unpacked = unpack_splitters(packed, splitters); }) ==
               NO_FAILURE &&
           unpacked;
}

}  // namespace

int select_glyph_of_rank(const Job& job, Shortlist& candidates, Glyph& glyph,
                         std::uint64_t& glyphs) {
    Share share(candidates.release());
    // Counted from 0, the glyph of rank k is the (k + 1)th smallest. From here on, rank and total
    // describe the glyphs still in play and are equal on every process, so all of them take the
    // same branches.
    std::uint64_t rank = static_cast<std::uint64_t>(candidates.k());
    std::uint64_t total = sum(share.size());
    // Fewer glyphs than k + 1: no process had more to cut, so they are all here.
    glyphs = total;
    if (rank >= total) return EXIT_NO_GLYPH;
    bool single = false;
    for (std::uint64_t round = 0;; ++round) {
        // The sum is the same everywhere, so all processes go over to gathering in the same round.
        if (sum(share.bytes()) <= mpi_limits::SELECTION_GATHER_BYTES) {
            std::vector<Glyph> last;
            const bool gathered =
                gather_at_0(job, std::vector<Glyph>(share.begin(), share.end()), last);
            int status = gathered ? NO_FAILURE : EXIT_OUT_OF_MEMORY;
            // Only process 0 ranks the last glyphs and sets glyph; the other processes get the
            // status alone.
            if (job.rank == 0 && gathered) {
                status = unless_out_of_memory([&] {
                    keep_smallest(last, static_cast<std::int32_t>(rank));
                    glyph = std::move(last[static_cast<std::size_t>(rank)]);
                });
            }
            // The highest status wins, so a failure on one process is returned by all.
            return agree(status);
        }
        Splitters splitters;
        const bool shared = share_splitters(job, share, total, rank, single, round, splitters);
        // Splitters may have failed to arrive on one process only. All must leave together, or the
        // rest would wait for it in the next sum.
        if (agree(shared ? NO_FAILURE : EXIT_OUT_OF_MEMORY) != NO_FAILURE)
            return EXIT_OUT_OF_MEMORY;
        const Counts all = sum(share.split(splitters));
        // Worked out on every process from the same sums and rank, so the choice of part needs no
        // message of its own.
        const Part part = part_holding(all, rank);
        if (part == Part::Within && splitters.single()) {  // every glyph there is the answer
            if (job.rank == 0) glyph = splitters.low;
            return NO_FAILURE;
        }
        share.keep(part);
        const std::uint64_t kept = count_of(all, part);
        // A single splitter is one of the glyphs in play, so the part within then holds at least
        // one: the next round either ends there or drops those glyphs, and the loop cannot stall.
        single = kept == total;  // no progress: around a single splitter next
        total = kept;
    }
}

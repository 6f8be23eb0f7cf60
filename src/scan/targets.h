// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The row scan's targets, in one registry: for each instruction set the program is built for,
// its name, the processor features it needs (cpu_features.h) and its two kernels (kernels.h),
// each target in a unit of its own:
//
//  - avx512: AVX-512 F, BW, VL and VBMI2: a block's ink in one comparison, and the places where
//    runs start and end compressed out of a word's changes in one instruction, stored as the
//    run array itself (avx512_kernel.h);
//  - avx2: the ink test 32 bytes at a time, the runs found with the bit-counting instructions
//    that come with it (BMI1, POPCNT);
//  - sse2: the ink test 16 bytes at a time, on every x86-64 processor;
//  - portable: a word at a time, on any processor (and the only one where GLYPHRANK_NO_SIMD
//    builds none of the others);
//  - avx512-twin, in builds with GLYPHRANK_SCAN_TWIN (the tests' builds): the avx512 kernels'
//    own source built against plain C++ twins of the instructions, so that their logic runs
//    on any processor; taken only when asked for by name.
//
// The list is in order of preference, and a run takes the first that the processor supports,
// chosen once; GLYPHRANK_ISA=NAME asks for one by name, for tests and comparisons. A name that
// is unknown, or names a target this processor cannot run, is an error that the programs
// report before they do anything else (status 2): a typo must not quietly test another path.
// Every target gives the same bits and the same runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scan/cpu_features.h"
#include "scan/row_run.h"

struct ScanTarget {
    const char* name;
    Features needs;   // of the processor and its system
    bool asked_only;  // taken only when GLYPHRANK_ISA names it
    // Appends the ink bits of bytes[0..count), a piece of one row, to the sink; up to 64 bytes
    // past count must be readable.
    void (*bytes_to_bits)(BitSink& sink, const std::uint8_t* bytes, std::int32_t count);
    // Writes the runs of words [first, last) of a row of `held` pixels on words of its own (its
    // bits past held clear), less the bits of drop in the first word, into runs[0 ..), growing
    // it as needed; returns their number. Where the last run reaches past the words, its end
    // is left unset and open is set.
    std::size_t (*runs_of_words)(const std::uint64_t* words, std::size_t first, std::size_t last,
                                 std::uint64_t drop, std::int32_t held, std::vector<RowRun>& runs,
                                 bool& open);
};

// The targets, each defined by a unit of its own (target_list.h).
#define SCAN_TARGET(name) extern const ScanTarget name;
#include "scan/target_list.h"
#undef SCAN_TARGET

// Every target of this build, the preferred first.
std::span<const ScanTarget* const> scan_targets();

// Whether the processor with these features can run the target.
inline bool supports(Features have, const ScanTarget& target) {
    return (have & target.needs) == target.needs;
}

struct ScanChoice {
    const ScanTarget* target;  // null where the one asked for cannot be had
    std::string error;         // then why, for a message
};
// The target for a processor with `have`: the one that `asked` names, or where asked is null
// (or empty) the first of the list that it supports and that is not taken by name only.
ScanChoice choose_scan_target(const char* asked, Features have);

// This run's choice, from GLYPHRANK_ISA and this processor, made once. The programs look at it
// first and end where it failed.
const ScanChoice& scan_choice();
// Its target: where the choice failed, which the programs do not go on past, the best.
const ScanTarget& scan_target();

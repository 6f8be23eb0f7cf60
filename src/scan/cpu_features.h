// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// What the processor offers the row scan, asked once: its instruction sets, and whether the
// system saves the wider registers across a switch of tasks (a processor may have AVX-512 while
// the system leaves its registers out, and then an instruction that uses them faults).
#pragma once

#include <cstdint>
#include <string>

// Each feature a bit of Features.
enum Feature : std::uint32_t {
    SSE2 = 1u << 0,
    POPCNT = 1u << 1,
    BMI1 = 1u << 2,
    AVX2 = 1u << 3,
    AVX512F = 1u << 4,
    AVX512BW = 1u << 5,
    AVX512VL = 1u << 6,
    AVX512VBMI2 = 1u << 7,
    YMM_STATE = 1u << 8,  // the system saves the 256-bit registers
    ZMM_STATE = 1u << 9,  // and the 512-bit ones with their masks
};
using Features = std::uint32_t;

// This processor's, under this system; none on a processor that is not x86.
Features processor_features();

// The names of features, lower case, separated by blanks: "avx512bw avx512vbmi2".
std::string feature_names(Features features);

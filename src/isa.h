// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The instruction sets the scans are built for, and the one a run uses, chosen once: the best
// the processor has, or a lower one that GLYPHRANK_ISA names ("portable", "sse2", "avx2"), so
// that the tests run every path on a machine whose best it is not. A name the build or the
// processor cannot serve is passed over for the best there is. Nothing else reads it.
//
//  - portable: a word at a time, on any processor (and the only form where GLYPHRANK_NO_SIMD
//    builds none other);
//  - sse2: the ink test 16 bytes at a time, on every x86-64 processor;
//  - avx2: the ink test 32 bytes at a time, and the runs found with the bit-counting
//    instructions that come with it (BMI1, POPCNT).
#pragma once

enum class Isa { Portable, Sse2, Avx2 };

// This run's choice.
Isa chosen_isa();
// The best this build and this processor have.
Isa best_isa();
const char* isa_name(Isa isa);

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The programs' exit statuses, and the one failure that any step can meet: no more memory.
//
// 0 the glyph was printed, 1 the run was fine and there is no glyph of rank K, 2 wrong usage, a
// list that cannot be opened or read, or the line not written, 3 out of memory.
#pragma once

#include <new>
#include <type_traits>

constexpr int EXIT_PRINTED = 0;
constexpr int EXIT_NO_GLYPH = 1;
constexpr int EXIT_TROUBLE = 2;
constexpr int EXIT_OUT_OF_MEMORY = 3;
// A step that went well: what comes after it decides the exit status. The same value as
// EXIT_PRINTED, for steps that print nothing.
constexpr int NO_FAILURE = 0;

// Runs work and returns its status (NO_FAILURE for work that returns none), or
// EXIT_OUT_OF_MEMORY when an allocation in it fails: memory that cannot be had ends a run with a
// status of its own, whichever step it was. Any other exception (std::length_error: a size past
// what a container can hold, which the checked sizes never ask for) is a fault, not a lack of
// memory, and ends the program as one.
template <class Work>
int unless_out_of_memory(Work work) {
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            return NO_FAILURE;
        } else {
            return work();
        }
    } catch (const std::bad_alloc&) {
        return EXIT_OUT_OF_MEMORY;
    }
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The command line: LIST K MIN_AREA read as glyphrank reads them, and what a program for
// people finds wrong with them, as values for it to tell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct option;

// atoi's reading (leading white space, an optional sign, decimal digits, 0 when no number
// starts the text), except that a number beyond 32 bits saturates instead of being undefined.
std::int32_t parse_int(const char* text);

// Whether text is a whole number as a person writes it: blanks around it allowed, an optional
// sign, then digits alone. parse_int reads more (text after the digits, or none at all).
bool is_whole_number(const char* text);

// The first of argv[from..argc) that is one of a program's own options: --NAME or --NAME=...
// of long_options, or a dash and one of the letters of short_options. Null where none is.
const char* option_among(int argc, char** argv, int from, const option* long_options,
                         const char* short_options);

// The positional arguments: LIST K MIN_AREA.
struct Arguments {
    std::string list;
    std::int32_t rank = 0;  // K, counted from 1
    std::int32_t min_area = 0;

    // Ranks of 0 and below have no glyph: the run has nothing to find.
    bool has_rank() const { return rank > 0; }
    // The position of rank K in the ranked list; only where has_rank().
    std::int32_t k() const { return rank - 1; }
};
// Reads the three positional arguments from argv[first..argc); false when fewer are given,
// and any beyond them are ignored.
bool parse_arguments(int argc, char** argv, int first, Arguments& arguments);

// What a program for people makes of LIST K MIN_AREA at argv[first..argc): wrong usage (too
// few of them, or one of its own options after them, which glyphrank would ignore as a word),
// and notes on K and MIN_AREA that are not whole numbers, which read as glyphrank reads them.
struct ArgumentsRead {
    std::string usage_error;         // empty where the arguments can be used
    std::vector<std::string> notes;  // the run goes on after them
};
// A LIST of "-" is standard input, /dev/stdin.
ArgumentsRead read_arguments(int argc, char** argv, int first, const option* long_options,
                             const char* short_options, Arguments& arguments);

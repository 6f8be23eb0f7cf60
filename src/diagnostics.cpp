// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "diagnostics.h"

#include <cstdio>
#include <cstring>

#include "driver.h"

// Builds the messages for standard error and pairs each failure with its exit status. Every
// message goes through say, which prints nothing when speaks_ is false, yet the failure methods
// still return their status, so a silent process ends with the same code as a speaking one.
// read_arguments ties this to the command line: it parses, rejects late options, then notes odd
// numbers through the Diagnostics it is given.
void Diagnostics::say(const std::string& line) const {
    if (!speaks_) return;
    std::fprintf(stderr, "%s: %s\n", program_, line.c_str());
    std::fflush(stderr);
}

int Diagnostics::usage_error(const std::string& what) const {
    say(what);
    // say checks speaks_ for itself; this direct print needs its own check to stay silent too.
    if (speaks_) {
        std::fprintf(stderr, "%s\nTry '%s --help' for more information.\n", synopsis_, program_);
    }
    return EXIT_TROUBLE;
}

int Diagnostics::cannot_read(const std::string& name, int error) const {
    say("cannot read " + shell_quoted(name) + ": " + std::strerror(error));
    return EXIT_TROUBLE;
}

int Diagnostics::cannot_write(const std::string& name, int error) const {
    say("cannot write " + shell_quoted(name) + ": " + std::strerror(error));
    return EXIT_TROUBLE;
}

int Diagnostics::cannot_write_standard_output(int error) const {
    say(std::string("cannot write standard output: ") + std::strerror(error));
    return EXIT_TROUBLE;
}

int Diagnostics::refuse_output(const std::string& name, const std::string& why) const {
    say("cannot write " + shell_quoted(name) + ": " + why);
    return EXIT_TROUBLE;
}

// A rank below 1 gives status 1, as a rank past the last glyph does, not the 2 of wrong usage.
int Diagnostics::no_rank(std::int32_t rank) const {
    say("there is no glyph of rank " + std::to_string(rank) + ": ranks start at 1");
    return EXIT_NO_GLYPH;
}

int Diagnostics::no_glyph(std::int32_t rank, std::int64_t glyphs, std::int32_t min_area) const {
    say("there is no glyph of rank " + std::to_string(rank) + ": there are " +
        glyphs_of(glyphs, min_area));
    return EXIT_NO_GLYPH;
}

int Diagnostics::out_of_memory() const {
    say("out of memory");
    return EXIT_OUT_OF_MEMORY;
}

void Diagnostics::note_number(const char* name, const char* text, std::int32_t read) const {
    if (is_whole_number(text)) return;
    say(std::string(name) + " '" + text + "' is not a whole number: it reads as " +
        std::to_string(read) + ", as glyphrank reads it");
}

std::string shell_quoted(const std::string& word) {
    // An empty word must be quoted, or the shell would see no word at all.
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_./+-:@%,=") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (const char c : word) {
        // Unsigned, so that bytes from 0x80 up, negative where char is signed, are not taken for
        // control bytes and pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'') {
            quoted += "'\\''";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            if (c == '\n') {
                std::snprintf(escape, sizeof escape, "\\n");
            } else if (c == '\t') {
                std::snprintf(escape, sizeof escape, "\\t");
            } else {
                std::snprintf(escape, sizeof escape, "\\%03o", byte);
            }
            // Closes the single quotes, adds a $'...' piece and opens them again: a, newline, b
            // becomes 'a'$'\n''b'.
            quoted += std::string("'$'") + escape + "''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Only exactly 1 is singular, so a count of 0 with min_area 1 gives "0 glyphs of more than 1
// pixel".
std::string glyphs_of(std::int64_t count, std::int32_t min_area) {
    return std::to_string(count) + (count == 1 ? " glyph" : " glyphs") + " of more than " +
           std::to_string(min_area) + (min_area == 1 ? " pixel" : " pixels");
}

int read_arguments(int argc, char** argv, int first, const option* long_options,
                   const char* short_options, const Diagnostics& tell, Arguments& arguments) {
    // Must come first: the steps below index argv up to first + 2 and use the parsed values.
    if (!parse_arguments(argc, argv, first, arguments)) {
        return tell.usage_error("expected LIST K MIN_AREA");
    }
    if (const char* late = option_among(argc, argv, first + 3, long_options, short_options)) {
        return tell.usage_error(std::string(late) +
                                " comes after LIST K MIN_AREA: options go before them");
    }
    tell.note_number("K", argv[first + 1], arguments.rank);
    tell.note_number("MIN_AREA", argv[first + 2], arguments.min_area);
    if (arguments.list == "-") arguments.list = "/dev/stdin";
    // No exit status is -1 (they run from 0 to 3), so a caller can tell it from a failure.
    return -1;
}

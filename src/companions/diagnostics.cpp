// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "companions/diagnostics.h"

#include <cstdio>
#include <cstring>

#include "driver.h"
#include "exit_status.h"
#include "scan/targets.h"

std::string usage_line(const Program& program) {
    return std::string("Usage: ") + program.name + " " + program.arguments;
}

bool print_help(const Program& program, std::FILE* out) {
    std::fprintf(out, "%s\n%s", usage_line(program).c_str(), program.help);
    // The flush pushes buffered text out now, so that a full disk or a closed pipe shows in the
    // result. ferror also catches a write that failed before the flush.
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}

bool print_version(const Program& program, const char* version, std::FILE* out) {
    std::fprintf(out, "%s %s\n", program.name, version);
    return std::fflush(out) == 0 && std::ferror(out) == 0;
}

void Diagnostics::say(const std::string& line) const {
    // The silence is decided here, so the methods below can build their message and return their
    // status alike whether or not this process speaks.
    if (!speaks_) return;
    std::fprintf(stderr, "%s: %s\n", program_.name, line.c_str());
    std::fflush(stderr);
}

int Diagnostics::usage_error(const std::string& what) const {
    say(what);
    // These two lines carry no program name in front, so they bypass say and need their own test
    // of speaks_.
    if (speaks_) {
        std::fprintf(stderr, "%s\nTry '%s --help' for more information.\n",
                     usage_line(program_).c_str(), program_.name);
    }
    return EXIT_TROUBLE;
}

bool Diagnostics::row_scan_chosen() const {
    // The leading :: reaches the free function. Without it the name would mean this method, which
    // would call itself without end.
    if (::row_scan_chosen()) return true;
    say(scan_choice().error);
    return false;
}

int Diagnostics::take_arguments(int argc, char** argv, int first, const struct option* long_options,
                                const char* short_options, Arguments& arguments) const {
    const ArgumentsRead read =
        read_arguments(argc, argv, first, long_options, short_options, arguments);
    // Wrong usage ends the call before any note is said. Notes alone do not stop the run: they are
    // said in order, K before MIN_AREA, and -1 is returned.
    if (!read.usage_error.empty()) return usage_error(read.usage_error);
    for (const std::string& note : read.notes) say(note);
    return -1;
}

int Diagnostics::cannot_read(const std::string& name, int error) const {
    // error is an errno value handed in by the caller, not read from errno here, where building
    // the message could have changed it.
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

// A rank of 0 or below gets the same exit status as one past the last glyph, not that of wrong
// usage.
int Diagnostics::no_rank(std::int32_t rank) const {
    say("there is no glyph of rank " + std::to_string(rank) + ": ranks start at 1");
    return EXIT_NO_GLYPH;
}

// With rank 9, 3 glyphs and a min_area of 20, the line reads "there is no glyph of rank 9: there
// are 3 glyphs of more than 20 pixels".
int Diagnostics::no_glyph(std::int32_t rank, std::int64_t glyphs, std::int32_t min_area) const {
    say("there is no glyph of rank " + std::to_string(rank) + ": there are " +
        glyphs_of(glyphs, min_area));
    return EXIT_NO_GLYPH;
}

int Diagnostics::out_of_memory() const {
    say("out of memory");
    return EXIT_OUT_OF_MEMORY;
}

std::string shell_quoted(const std::string& word) {
    // An empty word is not plain: it goes on to be written as '', since bare it would vanish from
    // the line.
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_./+-:@%,=") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (const char c : word) {
        // Read as unsigned, bytes from 0x80 up, such as those of UTF-8 text, are copied unchanged.
        // As a signed char they would be negative and pass for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'') {
            // Single quotes cannot hold a single quote, so the quoting is closed, an escaped quote
            // added, and the quoting opened again: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            if (c == '\n') {
                std::snprintf(escape, sizeof escape, "\\n");
            } else if (c == '\t') {
                std::snprintf(escape, sizeof escape, "\\t");
            } else {
                // Three octal digits at all times, as in \033 for byte 0x1b, so a digit that
                // follows in the word is not read as part of the escape.
                std::snprintf(escape, sizeof escape, "\\%03o", byte);
            }
            // The open quotes are closed, the escape stands in its own $'...', and new quotes open
            // for the rest: a, a line end and b become 'a'$'\n''b'.
            quoted += std::string("'$'") + escape + "''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string glyphs_of(std::int64_t count, std::int32_t min_area) {
    // Each noun takes its own number, and 0 counts as plural: "1 glyph of more than 0 pixels", "0
    // glyphs of more than 1 pixel".
    return std::to_string(count) + (count == 1 ? " glyph" : " glyphs") + " of more than " +
           std::to_string(min_area) + (min_area == 1 ? " pixel" : " pixels");
}

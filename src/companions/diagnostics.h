// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// What the programs for people say, glyphrank-show and glyphrank-mpi (its process 0 alone;
// glyphrank says nothing): their usage and help on standard output where asked, and on
// standard error one line a message, the program's name first, in the words they share, as a
// Unix tool says why it failed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "arguments.h"

// A program for people, as its messages name it: its name, what follows the name on its usage
// line, and the help that follows that line.
struct Program {
    const char* name;
    const char* arguments;
    const char* help;
};

// "Usage: NAME ARGUMENTS".
std::string usage_line(const Program& program);
// The usage line and the help, or the name and the version, written out; false where the write
// failed.
bool print_help(const Program& program, std::FILE* out);
bool print_version(const Program& program, const char* version, std::FILE* out);

class Diagnostics {
  public:
    // Silent where speaks is false.
    Diagnostics(const Program& program, bool speaks) : program_(program), speaks_(speaks) {}

    const char* program() const { return program_.name; }
    // "PROGRAM: line".
    void say(const std::string& line) const;

    // Each of these says why, and returns the exit status that goes with it. A name in them
    // is quoted where it needs it (shell_quoted), so that a line is one line.
    int usage_error(const std::string& what) const;
    int cannot_read(const std::string& name, int error) const;
    int cannot_write(const std::string& name, int error) const;
    int cannot_write_standard_output(int error) const;
    int refuse_output(const std::string& name, const std::string& why) const;
    int no_rank(std::int32_t rank) const;
    int no_glyph(std::int32_t rank, std::int64_t glyphs, std::int32_t min_area) const;
    int out_of_memory() const;
    // Where the row scan asked for cannot be had, why; true where it can.
    bool row_scan_chosen() const;

    // LIST K MIN_AREA from argv[first..argc), as read_arguments reads them, its notes said:
    // -1 to go on, or the status of wrong usage, told.
    int take_arguments(int argc, char** argv, int first, const struct option* long_options,
                       const char* short_options, Arguments& arguments) const;

  private:
    const Program& program_;
    bool speaks_;
};

// A word as the shell reads it back, on one line: as it is where it holds nothing the shell
// takes apart, else in single quotes, with the bytes that would end or garble a line (line
// ends, tabs, other control bytes) written as $'\n' or $'\ooo' outside them.
std::string shell_quoted(const std::string& word);

// "N glyphs of more than M pixels", as the messages count them.
std::string glyphs_of(std::int64_t count, std::int32_t min_area);

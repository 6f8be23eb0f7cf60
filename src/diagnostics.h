// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// What the programs for people say on standard error, glyphrank-show and glyphrank-mpi (its
// process 0 alone; glyphrank says nothing): one line a message, the program's name first, in
// the words they share, as a Unix tool says why it failed.
#pragma once

#include <cstdint>
#include <string>

class Diagnostics {
  public:
    // synopsis: the usage line that wrong usage repeats. Silent where speaks is false.
    Diagnostics(const char* program, const char* synopsis, bool speaks)
        : program_(program), synopsis_(synopsis), speaks_(speaks) {}

    const char* program() const { return program_; }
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

    // Where K or MIN_AREA (name) is not a whole number, says so and how it reads: as glyphrank
    // reads it (read).
    void note_number(const char* name, const char* text, std::int32_t read) const;

  private:
    const char* program_;
    const char* synopsis_;
    bool speaks_;
};

// A word as the shell reads it back, on one line: as it is where it holds nothing the shell
// takes apart, else in single quotes, with the bytes that would end or garble a line (line
// ends, tabs, other control bytes) written as $'\n' or $'\ooo' outside them.
std::string shell_quoted(const std::string& word);

// "N glyphs of more than M pixels", as the messages count them.
std::string glyphs_of(std::int64_t count, std::int32_t min_area);

struct Arguments;
struct option;
// LIST K MIN_AREA from argv[first..argc) as glyphrank reads them, and what goes wrong said: too
// few of them, one of the program's own options after them (it would be taken for a word that
// glyphrank ignores), K or MIN_AREA not a whole number (a note only). A LIST of "-" is
// standard input. -1 to go on, or the status of wrong usage.
int read_arguments(int argc, char** argv, int first, const option* long_options,
                   const char* short_options, const Diagnostics& tell, Arguments& arguments);

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The run of one list of image names: what glyphrank's driver does, shared with the MPI driver.
//
// Exit statuses of both programs: 0 the glyph was printed, 1 there is no glyph of rank K, 2 too
// few arguments or the line not written, 3 out of memory. Nothing is written to standard error.
#pragma once

#include <cstdint>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "glyph.h"
#include "image.h"

constexpr int EXIT_PRINTED = 0;
constexpr int EXIT_NO_GLYPH = 1;
constexpr int EXIT_USAGE_OR_OUTPUT = 2;
constexpr int EXIT_OUT_OF_MEMORY = 3;

// Runs work and returns its status (EXIT_PRINTED for work that returns none), or
// EXIT_OUT_OF_MEMORY when an allocation in it fails: memory that cannot be had ends a run with a
// status of its own, never a message.
template <class Work>
int unless_out_of_memory(Work work) {
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            return EXIT_PRINTED;
        } else {
            return work();
        }
    } catch (const std::bad_alloc&) {
        return EXIT_OUT_OF_MEMORY;
    } catch (const std::length_error&) {
        return EXIT_OUT_OF_MEMORY;
    }
}

// atoi's reading (leading white space, an optional sign, decimal digits, 0 when no number
// starts the text), except that a number beyond 32 bits saturates instead of being undefined.
std::int32_t parse_int(const char* text);

// The arguments after the program's name: LIST K MIN_AREA.
struct Arguments {
    std::string list;
    std::int32_t k;  // K - 1, or -1 for a rank of 0 or below, which has no glyph
    std::int32_t min_area;
};
// False when fewer than three are given; more are ignored.
bool parse_arguments(int argc, char** argv, Arguments& arguments);

// Reads the next white-space-separated name of a list; false at its end or on a read error,
// which end the list alike. Running out of memory is not a read error: std::bad_alloc goes on.
bool read_name(std::istream& list, std::string& name);

// Opens the named image on image_file, reads it into image, adds its glyphs to candidates
// (keeping the k + 1 smallest) and closes it again. A file that cannot be opened is an image
// without pixels. One image and one file serve a whole list.
void add_image(std::ifstream& image_file, ImageColor& image, const std::string& name,
               std::vector<Glyph>& candidates, const Arguments& arguments);

// Merges other into candidates: both hold at most k + 1 glyphs each; afterwards candidates
// holds the k + 1 smallest of both, the one of rank k + 1 at position k.
void merge_smallest(std::vector<Glyph>& candidates, std::vector<Glyph> other, std::int32_t k);

// Candidates and names as bytes and back, to pass them between processes: each glyph's code or
// name after its length. The unpack functions append and return false, leaving what they
// read, for bytes that the pack functions did not make.
std::string pack_glyphs(const std::vector<Glyph>& glyphs);
bool unpack_glyphs(std::string_view bytes, std::vector<Glyph>& glyphs);
std::string pack_names(const std::vector<std::string>& names);
bool unpack_names(std::string_view bytes, std::vector<std::string>& names);

// One step of the binomial tree that merges the candidates of `ranks` processes into process
// 0: at step s (1, 2, 4, ...) a process whose number is an odd multiple of s sends its list to
// the process s below it and is done; one that is an even multiple receives from the process s
// above it, if there is one. At most log2(ranks) steps, and no process ever holds more than
// two lists.
struct MergeStep {
    enum { Receive, Send } action;
    int peer;
};
std::vector<MergeStep> merge_schedule(int rank, int ranks);

// The glyph of rank K, if the candidates reached it.
const Glyph* glyph_of_rank(const std::vector<Glyph>& candidates, std::int32_t k);

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The driver's steps, shared by the programs: the arguments and the images of a list into the
// candidate list.
#pragma once

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <type_traits>

#include "exit_status.h"
#include "image.h"
#include "shortlist.h"

// atoi's reading (leading white space, an optional sign, decimal digits, 0 when no number
// starts the text), except that a number beyond 32 bits saturates instead of being undefined.
std::int32_t parse_int(const char* text);

// Whether text is a whole number as a person writes it: blanks around it allowed, an optional
// sign, then digits alone. parse_int reads more (text after the digits, or none at all).
bool is_whole_number(const char* text);

// The first of argv[from..argc) that is one of a program's own options: --NAME or --NAME=...
// of long_options, or a dash and one of the letters of short_options. Null where none is.
const char* option_among(int argc, char** argv, int from, const struct option* long_options,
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

// A reader that went away or a file-size limit must give the status of a failed write, not
// kill the program with a signal: both are ignored, and the write returns an error instead.
void ignore_output_signals();

// What add_images tells of each image: nothing, unless a program wants to know.
struct Unwatched {
    void starting(const std::string&) {}
    void done(const std::string&, int, const ImageColor&) {}
};

// The images a list names, one after another, into candidates: each name is opened, read into
// image, the glyphs of its components of more than min_area pixels added (candidates.h), and
// closed again; a file that cannot be opened is an image without pixels. One image object and
// one file stream serve the whole list. names is a ListReader, or anything with its next() and
// name(); watch.starting(name) is called before each image and watch.done(name, open_error,
// image) after it, open_error the errno of an open that failed, 0 where the file opened.
template <class Names, CandidateList Candidates, class Watch = Unwatched>
void add_images(Names& names, ImageColor& image, Candidates& candidates, std::int32_t min_area,
                Watch&& watch = Unwatched{}) {
    std::ifstream image_file;
    while (names.next()) {
        const std::string& name = names.name();
        watch.starting(name);
        errno = 0;
        image_file.open(name, std::ios::in);
        const int open_error = image_file.is_open() ? 0 : errno != 0 ? errno : ENOENT;
        image.read_pgm(image_file);
        image.process_image(candidates, min_area);
        image_file.close();
        watch.done(name, open_error, image);
    }
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The driver's steps, shared by the programs: the images of a list into the candidate list.
#pragma once

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>

#include "arguments.h"
#include "exit_status.h"
#include "image.h"
#include "shortlist.h"

// Whether this run's row scan could be had (GLYPHRANK_ISA asks for one that cannot be): a
// program goes no further where not, with status 2 (scan_choice() says why).
bool row_scan_chosen();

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

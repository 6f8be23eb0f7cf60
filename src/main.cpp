// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank LIST K MIN_AREA
//
// Prints the glyph of rank K, in byte order, among the glyphs of more than MIN_AREA pixels of
// every image that LIST names. Writes that one line and nothing else, ever. Exit statuses: see
// run.h.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

int run(const Arguments& arguments) {
    std::ifstream list(arguments.list);
    std::ifstream image_file;
    ImageColor image;
    std::vector<Glyph> candidates;

    std::string name;
    while (read_name(list, name)) add_image(image_file, image, name, candidates, arguments);

    const Glyph* glyph = glyph_of_rank(candidates, arguments.k);
    if (glyph == nullptr) return EXIT_NO_GLYPH;
    return glyph->write_line(stdout) ? EXIT_PRINTED : EXIT_USAGE_OR_OUTPUT;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!parse_arguments(argc, argv, arguments)) return EXIT_USAGE_OR_OUTPUT;
    // A reader that went away must give the exit status of a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    return unless_out_of_memory([&] { return run(arguments); });
}

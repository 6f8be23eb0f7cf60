// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank LIST K MIN_AREA
//
// Prints the glyph of rank K, in byte order, among the glyphs of more than MIN_AREA pixels of
// every image that LIST names. Writes that one line and nothing else, ever. Exit statuses: see
// driver.h.

#include <cstdio>
#include <fstream>

#include "driver.h"
#include "list.h"
#include "scan/targets.h"

namespace {

int print_glyph_of_rank(const Arguments& arguments) {
    std::ifstream list(arguments.list);
    if (!list.is_open()) return EXIT_TROUBLE;
    ImageColor image;
    Shortlist shortlist(arguments.k());
    PlainCandidates candidates(shortlist);
    ListReader names(*list.rdbuf());
    add_images(names, image, candidates, arguments.min_area);
    if (names.failed()) return EXIT_TROUBLE;

    shortlist.settle();
    const Glyph* glyph = shortlist.glyph_of_rank();
    if (glyph == nullptr) return EXIT_NO_GLYPH;
    return glyph->write_line(stdout) ? EXIT_PRINTED : EXIT_TROUBLE;
}

}  // namespace

int main(int argc, char** argv) {
    // A row scan asked for that cannot be had (GLYPHRANK_ISA) is a broken setting, not an answer.
    if (scan_choice().target == nullptr) return EXIT_TROUBLE;
    Arguments arguments;
    if (!parse_arguments(argc, argv, 1, arguments)) return EXIT_TROUBLE;
    if (!arguments.has_rank()) return EXIT_NO_GLYPH;
    ignore_output_signals();
    return unless_out_of_memory([&] { return print_glyph_of_rank(arguments); });
}

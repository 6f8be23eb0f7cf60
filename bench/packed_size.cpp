// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Prints what glyphrank-mpi's processes send for a list: nothing of the list itself, which
// every process reads in pieces when it is a regular file, and at most the packed k + 1
// smallest glyphs, which the selection gathers at process 0 where they take less than its
// bound (more go round in samples of a few thousand glyphs over all processes). For a list
// that is not a regular file, process 0 would send each batch of names to every process: the
// packed size of all of them is printed too.
// Usage: packed_size LIST K MIN_AREA
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver.h"
#include "list.h"
#include "mpi/packing.h"

int main(int argc, char** argv) {
    Arguments arguments;
    if (!parse_arguments(argc, argv, 1, arguments) || !arguments.has_rank()) return 2;
    std::ifstream list(arguments.list);
    ImageColor image;
    Shortlist candidates(arguments.k());
    PlainCandidates plain(candidates);
    ListReader reader(*list.rdbuf());
    std::vector<std::string> names;
    struct {
        std::vector<std::string>& names;
        void starting(const std::string& name) { names.push_back(name); }
        void done(const std::string&, int, const ImageColor&) {}
    } watch{names};
    add_images(reader, image, plain, arguments.min_area, watch);
    candidates.settle();
    std::printf(
        "the k + 1 smallest glyphs packed %zu bytes (%zu glyphs); names as batches from a pipe "
        "%zu bytes\n",
        pack_glyphs(candidates.glyphs()).size(), candidates.glyphs().size(),
        pack_names(names).size());
    return 0;
}

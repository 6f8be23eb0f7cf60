// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Prints what glyphrank-mpi's processes send for a list: nothing of the list itself, which
// every process reads in pieces when it is a regular file, and the bytes of one merge message,
// the packed k + 1 smallest glyphs (any process's message is at most this: it packs at most
// k + 1 glyphs of the same kind). For a list that is not a regular file, process 0 would send
// each batch of names to every process: the packed size of all of them is printed too.
// Usage: packed_size LIST K MIN_AREA
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver.h"
#include "list.h"
#include "merge.h"

int main(int argc, char** argv) {
    Arguments arguments;
    if (!parse_arguments(argc, argv, 1, arguments) || !arguments.has_rank()) return 2;
    std::ifstream list(arguments.list);
    std::vector<std::string> names;
    ListReader reader(*list.rdbuf());
    while (reader.next()) names.push_back(reader.name());
    std::ifstream image_file;
    ImageColor image;
    Shortlist candidates(arguments.k());
    PlainCandidates plain(candidates);
    for (const std::string& file : names) {
        add_image(image_file, image, file, plain, arguments.min_area);
    }
    candidates.finish();
    std::printf("one merge message %zu bytes (%zu glyphs); names as batches from a pipe %zu bytes\n",
                pack_glyphs(candidates.glyphs()).size(), candidates.glyphs().size(),
                pack_names(names).size());
    return 0;
}

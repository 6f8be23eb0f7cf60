// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-show [OPTIONS] LIST K MIN_AREA
//
// Finds the glyph of rank K as glyphrank does, then shows where it comes from: the first
// component, in list order, whose glyph it is. Prints one tab-separated line, NAME X Y WIDTH
// HEIGHT AREA, then the glyph drawn with its box's width; writes it as a PBM image or a PNG
// crop of its page on request. A program for people: wrong usage and failures are told on
// standard error. Exit statuses as glyphrank's: see driver.h.

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "driver.h"
#include "list.h"
#include "output_file.h"
#include "show/located.h"
#include "show/picture.h"

namespace {

constexpr const char* PROGRAM = "glyphrank-show";
// Boxes wider or taller than this are not drawn in text unless asked: a terminal shows no more.
constexpr std::int32_t LARGEST_TEXT_PICTURE = 200;

constexpr const char* USAGE = R"(Usage: glyphrank-show [OPTIONS] LIST K MIN_AREA
Show where the glyph of rank K that glyphrank prints comes from: the first component, in
list order, whose glyph it is. Prints NAME X Y WIDTH HEIGHT AREA on one line, separated by
tabs, then the glyph drawn in its box, '#' for the component's pixels.

  --pbm FILE     also write the box as a PBM image, black for the component's pixels
  --png FILE     also write a PNG of the page around the box: the component in red, other
                 ink in grey, the box framed in blue
  --no-picture   leave out the picture drawn in text
  -h, --help     print this help and exit

Exit status: 0 shown, 1 no glyph of rank K, 2 wrong usage or a file not written, 3 out of
memory.
)";

constexpr const char* SHORT_USAGE = R"(Usage: glyphrank-show [OPTIONS] LIST K MIN_AREA
Try 'glyphrank-show --help' for more information.
)";

struct Options {
    Arguments arguments;
    std::string pbm;
    std::string png;
    bool picture = true;
};

// 0 to go on, or the status to exit with.
int parse_options(int argc, char** argv, Options& options) {
    enum { PBM = 1, PNG, NO_PICTURE };
    static const option long_options[] = {{"pbm", required_argument, nullptr, PBM},
                                          {"png", required_argument, nullptr, PNG},
                                          {"no-picture", no_argument, nullptr, NO_PICTURE},
                                          {"help", no_argument, nullptr, 'h'},
                                          {nullptr, 0, nullptr, 0}};
    // Options come first: K and MIN_AREA may be negative numbers.
    for (int c; (c = getopt_long(argc, argv, "+h", long_options, nullptr)) != -1;) {
        switch (c) {
            case PBM:
                options.pbm = optarg;
                break;
            case PNG:
                options.png = optarg;
                break;
            case NO_PICTURE:
                options.picture = false;
                break;
            case 'h':
                std::fputs(USAGE, stdout);
                return std::fflush(stdout) == 0 ? EXIT_PRINTED : EXIT_TROUBLE;
            default:  // getopt has said what was wrong
                std::fputs(SHORT_USAGE, stderr);
                return EXIT_TROUBLE;
        }
    }
    if (!parse_arguments(argc, argv, optind, options.arguments)) {
        std::fprintf(stderr, "%s: expected LIST K MIN_AREA\n", PROGRAM);
        std::fputs(SHORT_USAGE, stderr);
        return EXIT_TROUBLE;
    }
    return -1;
}

int cannot_write(const std::string& what, int error) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, what.c_str(), std::strerror(error));
    return EXIT_TROUBLE;
}

// Writes a file whole or not at all with write(stream); 0, or the status of a failure, told.
template <class Write>
int write_file(const std::string& path, Write write) {
    OutputFile file(path);
    return file.write_whole(write) ? EXIT_PRINTED : cannot_write(path, file.error());
}

int write_pictures(const LocatedGlyph& found, const Options& options) {
    const Extent& box = found.origin.box;
    const std::int32_t width = box.max_x - box.min_x + 1;
    const std::int32_t height = box.max_y - box.min_y + 1;
    if (!options.pbm.empty()) {
        const int status = write_file(options.pbm, [&](std::FILE* out) {
            return write_pbm(found.glyph, width, height, out);
        });
        if (status != EXIT_PRINTED) return status;
    }
    if (!options.png.empty()) {
        // The page again, for the ink around the box.
        const std::string& name = *found.origin.name;
        std::ifstream image_file(name, std::ios::in);
        ImageColor page(image_file);
        if (page.width() <= box.max_x || page.height() <= box.max_y) {
            std::fprintf(stderr, "%s: %s changed since it was read\n", PROGRAM, name.c_str());
            return EXIT_TROUBLE;
        }
        const int status = write_file(
            options.png, [&](std::FILE* out) { return write_png(page, found.glyph, box, out); });
        if (status != EXIT_PRINTED) return status;
    }

    std::printf("%s\t%d\t%d\t%d\t%d\t%d\n", found.origin.name->c_str(), box.min_x, box.min_y, width,
                height, box.area);
    if (options.picture) {
        if (width > LARGEST_TEXT_PICTURE || height > LARGEST_TEXT_PICTURE) {
            std::printf("(a box of %d x %d pixels is too large to draw here: see --pbm or --png)\n",
                        width, height);
        } else if (!write_text_picture(found.glyph, width, stdout)) {
            return cannot_write("standard output", errno);
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return cannot_write("standard output", errno);
    }
    return EXIT_PRINTED;
}

int show_glyph_of_rank(const Options& options) {
    const Arguments& arguments = options.arguments;
    std::ifstream list(arguments.list);
    ImageColor image;
    LocatedShortlist candidates(arguments.k());
    ListReader names(*list.rdbuf());
    struct {
        LocatedShortlist& candidates;
        void starting(const std::string& name) { candidates.start_image(name); }
        void done(const std::string&, bool, const ImageColor&) {}
    } watch{candidates};
    add_images(names, image, candidates, arguments.min_area, watch);
    candidates.settle();
    const LocatedGlyph* found = candidates.first_of_rank();
    if (found == nullptr) {
        std::fprintf(stderr, "%s: there is no glyph of rank %d\n", PROGRAM, arguments.rank);
        return EXIT_NO_GLYPH;
    }
    return write_pictures(*found, options);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int usage = parse_options(argc, argv, options);
    if (usage >= 0) return usage;
    if (!options.arguments.has_rank()) {
        std::fprintf(stderr, "%s: there is no glyph of rank %d\n", PROGRAM, options.arguments.rank);
        return EXIT_NO_GLYPH;
    }
    ignore_output_signals();
    const int status = unless_out_of_memory([&] { return show_glyph_of_rank(options); });
    if (status == EXIT_OUT_OF_MEMORY) std::fprintf(stderr, "%s: out of memory\n", PROGRAM);
    return status;
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-show [OPTIONS] LIST K MIN_AREA
//
// Finds the glyph of rank K as glyphrank does, then shows where it comes from: the first
// component, in list order, whose glyph it is. Prints one tab-separated line, NAME X Y WIDTH
// HEIGHT AREA, then the glyph drawn with its box's width; writes it as a PBM image or a PNG
// crop of its page or a view of the whole page on request. A program for people: wrong usage,
// failures and why images add nothing are told on standard error (notes.h). Exit statuses as
// glyphrank's: see driver.h.

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "driver.h"
#include "glyphrank_limits.h"
#include "list.h"
#include "output_file.h"
#include "show/located.h"
#include "show/notes.h"
#include "show/picture.h"

namespace {

constexpr const char* PROGRAM = "glyphrank-show";
// Boxes wider or taller than this are not drawn in text unless asked: a terminal shows no more.
constexpr std::int32_t LARGEST_TEXT_PICTURE = 200;

constexpr const char* USAGE = R"(Usage: glyphrank-show [OPTIONS] LIST K MIN_AREA
Show where the glyph of rank K that glyphrank prints comes from: the first component, in
list order, whose glyph it is. Prints NAME X Y WIDTH HEIGHT AREA on one line, separated by
tabs, then the glyph drawn in its box, '#' for the component's pixels. Tells on standard error
why images add nothing (a form it does not read, no ink), and how to convert them.

  --pbm FILE          also write the box as a PBM image, black for the component's pixels
  --png FILE          also write a PNG of the page around the box: the component in red,
                      other ink in grey, the box framed in blue
  --scale N           a page pixel as N x N pixels of the PNG (default: the box's longer side
                      about 200 pixels)
  --margin PIXELS     the page around the box that the PNG shows (default 16)
  --page-png FILE     also write a PNG of the whole page, reduced to fit a screen, with the
                      box marked
  --no-picture        leave out the picture drawn in text
  --stats             tell on standard error how many images, components and glyphs there were
  -h, --help          print this help and exit
      --version       print the version and exit

Exit status: 0 shown, 1 no glyph of rank K, 2 wrong usage, a list that cannot be read or a
file not written, 3 out of memory.
)";

constexpr const char* SHORT_USAGE = R"(Usage: glyphrank-show [OPTIONS] LIST K MIN_AREA
Try 'glyphrank-show --help' for more information.
)";

struct Options {
    Arguments arguments;
    StartDescriptors started;  // for FILEs that name a descriptor
    std::string pbm;
    std::string png;
    std::string page_png;
    CropView view;
    bool picture = true;
    bool stats = false;
};

int usage_error(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, what.c_str());
    std::fputs(SHORT_USAGE, stderr);
    return EXIT_TROUBLE;
}

// A whole number from least to most from an option's argument; false for anything else.
bool whole_number(const char* text, std::int32_t least, std::int32_t most, std::int32_t& number) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < least || value > most) return false;
    number = static_cast<std::int32_t>(value);
    return true;
}

// 0 to go on, or the status to exit with. The messages name the program as all others do.
int parse_options(int argc, char** argv, Options& options) {
    enum { PBM = 1, PNG, PAGE_PNG, SCALE, MARGIN, NO_PICTURE, STATS, VERSION };
    static const option long_options[] = {{"pbm", required_argument, nullptr, PBM},
                                          {"png", required_argument, nullptr, PNG},
                                          {"page-png", required_argument, nullptr, PAGE_PNG},
                                          {"scale", required_argument, nullptr, SCALE},
                                          {"margin", required_argument, nullptr, MARGIN},
                                          {"no-picture", no_argument, nullptr, NO_PICTURE},
                                          {"stats", no_argument, nullptr, STATS},
                                          {"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, VERSION},
                                          {nullptr, 0, nullptr, 0}};
    opterr = 0;
    // Options come first: K and MIN_AREA may be negative numbers.
    for (int c; (c = getopt_long(argc, argv, "+:h", long_options, nullptr)) != -1;) {
        switch (c) {
            case PBM:
                options.pbm = optarg;
                break;
            case PNG:
                options.png = optarg;
                break;
            case PAGE_PNG:
                options.page_png = optarg;
                break;
            case SCALE:
                if (!whole_number(optarg, 1, limits::MAX_CROP_SCALE, options.view.scale)) {
                    return usage_error("--scale wants a whole number from 1 to " +
                                       std::to_string(limits::MAX_CROP_SCALE) + ", not '" + optarg +
                                       "'");
                }
                break;
            case MARGIN:
                if (!whole_number(optarg, 0, INT32_MAX, options.view.margin)) {
                    return usage_error(
                        std::string("--margin wants a whole number of pixels, not '") + optarg +
                        "'");
                }
                break;
            case NO_PICTURE:
                options.picture = false;
                break;
            case STATS:
                options.stats = true;
                break;
            case 'h':
                std::fputs(USAGE, stdout);
                return std::fflush(stdout) == 0 ? EXIT_PRINTED : EXIT_TROUBLE;
            case VERSION:
                std::printf("%s %s\n", PROGRAM, GLYPHRANK_VERSION);
                return std::fflush(stdout) == 0 ? EXIT_PRINTED : EXIT_TROUBLE;
            case ':':
                return usage_error(std::string("option ") + argv[optind - 1] +
                                   " wants an argument");
            default:
                return usage_error(std::string("unknown option ") + argv[optind - 1]);
        }
    }
    if (!parse_arguments(argc, argv, optind, options.arguments)) {
        return usage_error("expected LIST K MIN_AREA");
    }
    return -1;
}

int cannot_read(const std::string& what, int error) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", PROGRAM, what.c_str(), std::strerror(error));
    return EXIT_TROUBLE;
}

int cannot_write(const std::string& what, int error) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, what.c_str(), std::strerror(error));
    return EXIT_TROUBLE;
}

// Writes a file whole or not at all with write(stream); 0, or the status of a failure, told.
template <class Write>
int write_file(const std::string& path, const StartDescriptors& started, Write write) {
    OutputFile file(path, started);
    return file.write_whole(write) ? EXIT_PRINTED : cannot_write(path, file.error());
}

// The component's page read again, for the ink around the box; null, told, where it is no
// longer the page that was read.
std::unique_ptr<ImageColor> read_page_again(const Origin& origin) {
    std::ifstream image_file(*origin.name, std::ios::in);
    auto page = std::make_unique<ImageColor>(image_file);
    if (page->width() <= origin.box.max_x || page->height() <= origin.box.max_y) {
        std::fprintf(stderr, "%s: %s changed since it was read\n", PROGRAM, origin.name->c_str());
        return nullptr;
    }
    return page;
}

// Whether the crop can be written, told where it cannot.
bool crop_fits(const Crop& crop, const std::string& path) {
    if (crop.width() <= limits::MAX_PNG_SIDE && crop.height() <= limits::MAX_PNG_SIDE) return true;
    std::fprintf(stderr,
                 "%s: not writing %s: a PNG of %lld x %lld pixels is larger than the %lld a side "
                 "this program writes; a smaller --scale or --margin makes one\n",
                 PROGRAM, path.c_str(), static_cast<long long>(crop.width()),
                 static_cast<long long>(crop.height()),
                 static_cast<long long>(limits::MAX_PNG_SIDE));
    return false;
}

// The header line and the picture in text, on standard output.
int write_header_and_text(const LocatedGlyph& found, bool picture) {
    const Extent& box = found.origin.box;
    const std::int32_t width = box.columns();
    const std::int32_t height = box.rows();
    std::printf("%s\t%d\t%d\t%d\t%d\t%d\n", found.origin.name->c_str(), box.min_x, box.min_y, width,
                height, box.area);
    if (picture) {
        if (width > LARGEST_TEXT_PICTURE || height > LARGEST_TEXT_PICTURE) {
            std::printf(
                "(a box of %d x %d pixels is too large to draw here: see --pbm, --png or "
                "--page-png)\n",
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

// The files asked for, then what goes on standard output. What can be known to fail is told
// before anything is written.
int write_pictures(const LocatedGlyph& found, const Options& options) {
    const Extent& box = found.origin.box;
    std::unique_ptr<ImageColor> page;
    Crop crop{};
    if (!options.png.empty() || !options.page_png.empty()) {
        page = read_page_again(found.origin);
        if (page == nullptr) return EXIT_TROUBLE;
        crop = crop_of(*page, box, options.view);
        if (!options.png.empty() && !crop_fits(crop, options.png)) return EXIT_TROUBLE;
    }
    int status = EXIT_PRINTED;
    if (!options.pbm.empty()) {
        status = write_file(options.pbm, options.started, [&](std::FILE* out) {
            return write_pbm(found.glyph, box.columns(), box.rows(), out);
        });
    }
    if (status == EXIT_PRINTED && !options.png.empty()) {
        status = write_file(options.png, options.started, [&](std::FILE* out) {
            return write_png(*page, found.glyph, box, crop, out);
        });
    }
    if (status == EXIT_PRINTED && !options.page_png.empty()) {
        status = write_file(options.page_png, options.started, [&](std::FILE* out) {
            return write_page_png(*page, found.glyph, box, out);
        });
    }
    return status == EXIT_PRINTED ? write_header_and_text(found, options.picture) : status;
}

// Shows on standard error how far a long run has come, where that is a terminal: the images
// read, and the share of the list where it is a file of known size. Nothing for a run of less
// than a second, and nothing at all elsewhere.
class Progress {
  public:
    Progress(const std::string& list) : on_(isatty(STDERR_FILENO) == 1) {
        struct stat status {};
        if (on_ && stat(list.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            bytes_ = status.st_size;
    }

    void image(std::int64_t images, std::int64_t at) {
        if (!on_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) ||
            now - shown_ < std::chrono::milliseconds(500)) {
            return;
        }
        shown_ = now;
        if (bytes_ > 0) {
            std::fprintf(stderr, "\r%s: %lld images read, %d %% of the list", PROGRAM,
                         static_cast<long long>(images), static_cast<int>(100 * at / bytes_));
        } else {
            std::fprintf(stderr, "\r%s: %lld images read", PROGRAM, static_cast<long long>(images));
        }
        shown_any_ = true;
    }
    // Clears the line where progress was shown.
    void end() {
        if (shown_any_) std::fputs("\r\033[K", stderr);
    }

  private:
    bool on_;
    std::int64_t bytes_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown_{};
    bool shown_any_ = false;
};

// The glyphs of more than MIN_AREA pixels, as the messages name them.
std::string glyphs_of(std::int64_t count, std::int32_t min_area) {
    return std::to_string(count) + (count == 1 ? " glyph" : " glyphs") + " of more than " +
           std::to_string(min_area) + (min_area == 1 ? " pixel" : " pixels");
}

// An output that is an input of the run, refused before anything is written.
int refuse_output(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, path.c_str(), why.c_str());
    return EXIT_TROUBLE;
}

// The names of the list until one of them is an output of the run.
struct NamesUntilClash {
    ListReader& names;
    const OutputTargets& outputs;
    const std::string* clash = nullptr;  // the output
    std::string image;                   // the name it has in the list

    bool next() { return clash == nullptr && names.next(); }
    const std::string& name() const { return names.name(); }
    void check(const std::string& name) {
        clash = outputs.clashing_with(name);
        if (clash != nullptr) image = name;
    }
};

int show_glyph_of_rank(const Options& options) {
    const Arguments& arguments = options.arguments;
    OutputTargets outputs;
    for (const std::string* file : {&options.pbm, &options.png, &options.page_png}) {
        if (!file->empty()) outputs.add(*file);
    }
    if (const std::string* clash = outputs.clashing_with(arguments.list))
        return refuse_output(*clash, "it is the list");
    errno = 0;
    std::ifstream list(arguments.list);
    if (!list.is_open()) return cannot_read(arguments.list, errno != 0 ? errno : ENOENT);
    ImageColor image;
    LocatedShortlist candidates(arguments.k());
    ListReader list_names(*list.rdbuf());
    NamesUntilClash names{list_names, outputs, nullptr, {}};
    ImageNotes notes(stderr);
    Progress progress(arguments.list);
    struct {
        LocatedShortlist& candidates;
        ImageNotes& notes;
        Progress& progress;
        NamesUntilClash& names;
        void starting(const std::string& name) { candidates.start_image(name); }
        void done(const std::string& name, int open_error, const ImageColor& read) {
            progress.image(notes.images() + 1, names.names.offset());
            notes.image(name, open_error, read);
            if (!names.outputs.empty()) names.check(name);
        }
    } watch{candidates, notes, progress, names};
    add_images(names, image, candidates, arguments.min_area, watch);
    progress.end();
    if (names.clash != nullptr)
        return refuse_output(*names.clash, "the list names it as an image, " + names.image);
    notes.sum_up();
    if (list_names.failed()) return cannot_read(arguments.list, list_names.error());
    candidates.settle();
    const LocatedGlyph* found = candidates.first_of_rank();
    int status = EXIT_NO_GLYPH;
    if (found == nullptr) {
        std::fprintf(stderr, "%s: there is no glyph of rank %d: there are %s\n", PROGRAM,
                     arguments.rank, glyphs_of(notes.glyphs(), arguments.min_area).c_str());
    } else {
        status = write_pictures(*found, options);
    }
    if (options.stats && status != EXIT_TROUBLE) {
        std::fprintf(stderr,
                     "%s: %lld images read, %lld gave no pixels; %lld components, %s; rank %d of "
                     "%lld\n",
                     PROGRAM, static_cast<long long>(notes.images()),
                     static_cast<long long>(notes.without_pixels()),
                     static_cast<long long>(notes.components()),
                     glyphs_of(notes.glyphs(), arguments.min_area).c_str(), arguments.rank,
                     static_cast<long long>(notes.glyphs()));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.started = StartDescriptors::now();
    const int usage = parse_options(argc, argv, options);
    if (usage >= 0) return usage;
    if (!options.arguments.has_rank()) {
        std::fprintf(stderr, "%s: there is no glyph of rank %d: ranks start at 1\n", PROGRAM,
                     options.arguments.rank);
        return EXIT_NO_GLYPH;
    }
    ignore_output_signals();
    const int status = unless_out_of_memory([&] { return show_glyph_of_rank(options); });
    if (status == EXIT_OUT_OF_MEMORY) std::fprintf(stderr, "%s: out of memory\n", PROGRAM);
    return status;
}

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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "companions/diagnostics.h"
#include "companions/output_file.h"
#include "companions/progress.h"
#include "driver.h"
#include "list.h"
#include "show/located.h"
#include "show/notes.h"
#include "show/picture.h"
#include "show/show_limits.h"

namespace {

const Program PROGRAM = {
    "glyphrank-show", "[OPTIONS] LIST K MIN_AREA",
    R"(Show where the glyph of rank K that glyphrank prints comes from: the first component, in
list order, whose glyph it is. Prints NAME X Y WIDTH HEIGHT AREA on one line, separated by
tabs, then the glyph drawn in its box, '#' for the component's pixels. Tells on standard error
why images add nothing (a form it does not read, no ink), and how to convert them.

  --pbm FILE          also write the box as a PBM image, black for the component's pixels
  --png FILE          also write a PNG of the page around the box: the component in red,
                      other ink in grey, the box framed in blue
  --scale N           a page pixel as N x N pixels of the PNG (default: the box's longer side
                      about 200 pixels)
  --margin PIXELS     the page around the box that the PNG shows (default 16, more around a
                      small glyph: at least 128 page pixels shown either way)
  --page-png FILE     also write a PNG of the whole page, reduced to fit a screen, with the
                      box marked
  --no-picture        leave out the picture drawn in text
  --stats             tell on standard error how many images, components and glyphs there were
  -h, --help          print this help and exit
      --version       print the version and exit

Exit status: 0 shown, 1 no glyph of rank K, 2 wrong usage, a list that cannot be read or a
file not written, 3 out of memory.
)"};

// What the program says on standard error.
const Diagnostics tell(PROGRAM, true);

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

// A whole number from least to most from an option's argument; false for anything else.
bool whole_number(const char* text, std::int32_t least, std::int32_t most, std::int32_t& number) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < least || value > most) return false;
    number = static_cast<std::int32_t>(value);
    return true;
}

const option LONG_OPTIONS[] = {
    {"pbm", required_argument, nullptr, 'b'},      {"png", required_argument, nullptr, 'p'},
    {"page-png", required_argument, nullptr, 'g'}, {"scale", required_argument, nullptr, 's'},
    {"margin", required_argument, nullptr, 'm'},   {"no-picture", no_argument, nullptr, 'n'},
    {"stats", no_argument, nullptr, 't'},          {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},        {nullptr, 0, nullptr, 0}};
// The one short option, -h; the others are long alone. "+": options stop at the first word
// that is none; ":": a missing argument told apart.
constexpr const char* SHORT_OPTIONS = "+:h";

// Takes one option; -1 to go on, or the status to exit with.
int take_option(int c, const char* value, Options& options) {
    switch (c) {
        case 'b':
            options.pbm = value;
            return -1;
        case 'p':
            options.png = value;
            return -1;
        case 'g':
            options.page_png = value;
            return -1;
        case 's':
            if (whole_number(value, 1, show_limits::MAX_CROP_SCALE, options.view.scale)) return -1;
            return tell.usage_error("--scale wants a whole number from 1 to " +
                                    std::to_string(show_limits::MAX_CROP_SCALE) + ", not '" +
                                    value + "'");
        case 'm':
            if (whole_number(value, 0, INT32_MAX, options.view.margin)) return -1;
            return tell.usage_error(std::string("--margin wants a whole number of pixels, not '") +
                                    value + "'");
        case 'n':
            options.picture = false;
            return -1;
        case 't':
            options.stats = true;
            return -1;
        case 'h':
            return print_help(PROGRAM, stdout) ? EXIT_PRINTED : EXIT_TROUBLE;
        case 'v':
            return print_version(PROGRAM, GLYPHRANK_VERSION, stdout) ? EXIT_PRINTED : EXIT_TROUBLE;
    }
    return -1;
}

// [OPTIONS] LIST K MIN_AREA: options come first, as K and MIN_AREA may be negative numbers.
// -1 to go on, or the status to exit with.
int parse_options(int argc, char** argv, Options& options) {
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr)) != -1;) {
        if (c == ':') {
            return tell.usage_error(std::string("option ") + argv[optind - 1] +
                                    " wants an argument");
        }
        if (c == '?') return tell.usage_error(std::string("unknown option ") + argv[optind - 1]);
        const int status = take_option(c, optarg, options);
        if (status >= 0) return status;
    }
    return tell.take_arguments(argc, argv, optind, LONG_OPTIONS, SHORT_OPTIONS, options.arguments);
}

// A file asked for, and what writes its content.
struct WantedFile {
    const std::string* path;
    std::function<bool(std::FILE*)> write;
};

// "a.pbm and b.png were written": the outputs that did reach their place before a failure.
std::string written_note(const std::vector<const std::string*>& written) {
    std::string names;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (i > 0) names += i + 1 == written.size() ? " and " : ", ";
        names += shell_quoted(*written[i]);
    }
    return names + (written.size() == 1 ? " was written" : " were written");
}

// The files asked for, all or none: every one opened before any is written, the content of
// those that reach their place at once (OutputFile::place) written in full first, then those
// written straight (a FIFO, a terminal), and only then all put in place. 0, or the status of
// a failure, told, with the outputs that were written all the same.
int write_files(const std::vector<WantedFile>& wanted, const StartDescriptors& started) {
    std::vector<std::unique_ptr<OutputFile>> files;
    for (const WantedFile& file : wanted) {
        files.push_back(std::make_unique<OutputFile>(*file.path, started));
        if (!files.back()->open()) return tell.cannot_write(*file.path, files.back()->error());
    }
    std::vector<const std::string*> written;
    const auto failed = [&](std::size_t i, int error) {
        files[i]->discard();
        const int status = tell.cannot_write(*wanted[i].path, error);
        if (!written.empty()) tell.say(written_note(written));
        return status;
    };
    for (const bool staged : {true, false}) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i]->staged() != staged) continue;
            errno = 0;
            if (!wanted[i].write(files[i]->stream())) return failed(i, errno != 0 ? errno : EIO);
            if (!files[i]->seal()) return failed(i, files[i]->error());
            if (!staged) written.push_back(wanted[i].path);
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->staged()) continue;
        if (!files[i]->place()) return failed(i, files[i]->error());
        written.push_back(wanted[i].path);
    }
    return EXIT_PRINTED;
}

// The component's page read again, for the ink around the box; null, told, where it is no
// longer the page that was read.
std::unique_ptr<ImageColor> read_page_again(const Origin& origin) {
    std::ifstream image_file(*origin.name, std::ios::in);
    auto page = std::make_unique<ImageColor>(image_file);
    if (page->width() <= origin.box.max_x || page->height() <= origin.box.max_y) {
        tell.say(shell_quoted(*origin.name) + " changed since it was read");
        return nullptr;
    }
    return page;
}

// Whether the crop can be written, told where it cannot.
bool crop_fits(const Crop& crop, const std::string& path) {
    if (crop.width() <= show_limits::MAX_PNG_SIDE && crop.height() <= show_limits::MAX_PNG_SIDE)
        return true;
    tell.say("not writing " + shell_quoted(path) + ": a PNG of " + std::to_string(crop.width()) +
             " x " + std::to_string(crop.height()) + " pixels is larger than the " +
             std::to_string(show_limits::MAX_PNG_SIDE) +
             " a side this program writes; a smaller --scale or --margin makes one");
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
        if (width > show_limits::LARGEST_TEXT_PICTURE ||
            height > show_limits::LARGEST_TEXT_PICTURE) {
            std::printf(
                "(a box of %d x %d pixels is too large to draw here: see --pbm, --png or "
                "--page-png)\n",
                width, height);
        } else if (!write_text_picture(found.glyph, width, stdout)) {
            return tell.cannot_write_standard_output(errno);
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return tell.cannot_write_standard_output(errno);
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
    std::vector<WantedFile> wanted;
    if (!options.pbm.empty()) {
        wanted.push_back({&options.pbm, [&](std::FILE* out) {
                              return write_pbm(found.glyph, box.columns(), box.rows(), out);
                          }});
    }
    if (!options.png.empty()) {
        wanted.push_back({&options.png, [&](std::FILE* out) {
                              return write_png(*page, found.glyph, box, crop, out);
                          }});
    }
    if (!options.page_png.empty()) {
        wanted.push_back({&options.page_png, [&](std::FILE* out) {
                              return write_page_png(*page, found.glyph, box, out);
                          }});
    }
    const int status = write_files(wanted, options.started);
    return status == EXIT_PRINTED ? write_header_and_text(found, options.picture) : status;
}

// Shows on standard error how far a long run has come, where that is a terminal: the images
// read, and the share of the list where it is a file of known size. Nothing for a run of less
// than a second, and nothing at all elsewhere.
class ImagesRead {
  public:
    explicit ImagesRead(const std::string& list)
        : progress_(PROGRAM, Progress::Style::Terminal, isatty(STDERR_FILENO) == 1,
                    show_limits::PROGRESS_INTERVAL, show_limits::PROGRESS_DELAY) {
        struct stat status {};
        if (stat(list.c_str(), &status) == 0 && S_ISREG(status.st_mode)) bytes_ = status.st_size;
    }

    void image(std::int64_t images, std::int64_t at) {
        if (!progress_.due()) return;
        std::string text = std::to_string(images) + " images read";
        if (bytes_ > 0) text += ", " + std::to_string(100 * at / bytes_) + " % of the list";
        progress_.report(text);
    }
    void end() { progress_.end(); }

  private:
    Progress progress_;
    std::int64_t bytes_ = 0;
};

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
        if (!file->empty()) outputs.add(*file, options.started);
    }
    if (const std::string* clash = outputs.clashing_with(arguments.list))
        return tell.refuse_output(*clash, "it is the list");
    errno = 0;
    std::ifstream list(arguments.list);
    if (!list.is_open()) return tell.cannot_read(arguments.list, errno != 0 ? errno : ENOENT);
    ImageColor image;
    LocatedShortlist candidates(arguments.k());
    ListReader list_names(*list.rdbuf());
    NamesUntilClash names{list_names, outputs, nullptr, {}};
    ImageNotes notes(tell);
    ImagesRead progress(arguments.list);
    GreyLevels grey;
    image.set_raster_watch(
        [&](const std::uint8_t* bytes, std::size_t count) { grey.look(image, bytes, count); });
    struct {
        LocatedShortlist& candidates;
        ImageNotes& notes;
        ImagesRead& progress;
        NamesUntilClash& names;
        GreyLevels& grey;
        void starting(const std::string& name) {
            candidates.start_image(name);
            grey.start();
        }
        void done(const std::string& name, int open_error, const ImageColor& read) {
            progress.image(notes.images() + 1, names.names.offset());
            notes.image(name, open_error, read, grey.seen());
            if (!names.outputs.empty()) names.check(name);
        }
    } watch{candidates, notes, progress, names, grey};
    add_images(names, image, candidates, arguments.min_area, watch);
    progress.end();
    if (names.clash != nullptr)
        return tell.refuse_output(*names.clash, "the list names it as an image, " + names.image);
    notes.sum_up();
    if (list_names.failed()) return tell.cannot_read(arguments.list, list_names.error());
    candidates.settle();
    const LocatedGlyph* found = candidates.first_of_rank();
    const int status = found == nullptr
                           ? tell.no_glyph(arguments.rank, notes.glyphs(), arguments.min_area)
                           : write_pictures(*found, options);
    if (options.stats && status != EXIT_TROUBLE) {
        tell.say(std::to_string(notes.images()) + " images read, " +
                 std::to_string(notes.without_pixels()) + " gave no pixels; " +
                 std::to_string(notes.components()) + " components, " +
                 glyphs_of(notes.glyphs(), arguments.min_area) + "; rank " +
                 std::to_string(arguments.rank) + " of " + std::to_string(notes.glyphs()));
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (!tell.row_scan_chosen()) return EXIT_TROUBLE;
    Options options;
    options.started = StartDescriptors::now();
    const int usage = parse_options(argc, argv, options);
    if (usage >= 0) return usage;
    if (!options.arguments.has_rank()) return tell.no_rank(options.arguments.rank);
    ignore_output_signals();
    const int status = unless_out_of_memory([&] { return show_glyph_of_rank(options); });
    return status == EXIT_OUT_OF_MEMORY ? tell.out_of_memory() : status;
}

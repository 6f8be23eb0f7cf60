// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "show/notes.h"

#include <cctype>
#include <cstring>
#include <fstream>

#include "companions/diagnostics.h"
#include "show/show_limits.h"

namespace {

constexpr std::int64_t TOLD = show_limits::IMAGES_TOLD;

// The commands that make a black and white raw PGM of a file, IN standing for its name and
// OUT for the name of what they write: the image is thresholded last, so that what comes out
// has ink. A form's conversion goes before THRESHOLD_INPUT, or names OUT itself.
constexpr const char* THRESHOLD_FILE = "pamthreshold -simple IN | pamtopnm | pbmtopgm 1 1 > OUT";
constexpr const char* THRESHOLD_INPUT = "pamthreshold -simple | pamtopnm | pbmtopgm 1 1 > OUT";

// What a file whose first bytes are head is, where it is not the raw PGM this program reads,
// and the commands that make one of it (null where there is none); null where it looks like one.
struct Form {
    const char* what;
    const char* convert;
};

bool starts_with(const std::string& head, std::string_view start) {
    return head.compare(0, start.size(), start) == 0;
}

// Whether a P5 header holds a comment before its three numbers end.
bool comment_in_header(const std::string& head) {
    std::size_t at = 2;
    for (int number = 0; number < 3; ++number) {
        while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at]))) ++at;
        if (at < head.size() && head[at] == '#') return true;
        while (at < head.size() && std::isdigit(static_cast<unsigned char>(head[at]))) ++at;
    }
    return false;
}

const Form* form_of(const std::string& head) {
    static const Form png = {"a PNG image", "pngtopnm IN | ppmtopgm | "};
    static const Form tiff = {"a TIFF image", "tifftopnm IN | ppmtopgm | "};
    static const Form bitmap = {"a PBM bitmap", "pbmtopgm 1 1 IN > OUT"};
    static const Form plain = {"a plain PGM (P2)", "pamdepth 255 IN | "};
    static const Form colour = {"a colour image", "ppmtopgm IN | "};
    static const Form comment = {"a PGM with a comment in its header", "pamdepth 255 IN | "};
    static const Form other = {"not a raw PGM (P5) image", nullptr};
    static const Form empty = {
        "a raw PGM (P5) whose header gives no size or whose raster is missing", nullptr};
    if (starts_with(head, "\x89PNG")) return &png;
    if (starts_with(head, std::string_view("II*\0", 4)) ||
        starts_with(head, std::string_view("MM\0*", 4))) {
        return &tiff;
    }
    if (starts_with(head, "P4") || starts_with(head, "P1")) return &bitmap;
    if (starts_with(head, "P2")) return &plain;
    if (starts_with(head, "P3") || starts_with(head, "P6")) return &colour;
    if (starts_with(head, "P5")) return comment_in_header(head) ? &comment : &empty;
    return &other;
}

// The first bytes of the named file.
std::string head_of(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    std::string head(256, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return head;
}

// Where the commands write: the name less its last extension, then "-bw.pgm".
std::string output_for(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    const bool extension =
        dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    return (extension ? name.substr(0, dot) : name) + "-bw.pgm";
}

// The commands for the image of that name, its names quoted for the shell.
std::string commands_for(const std::string& convert, const std::string& name) {
    const std::string pattern = convert.empty() ? THRESHOLD_FILE
                                : convert.find("OUT") != std::string::npos
                                    ? convert
                                    : convert + THRESHOLD_INPUT;
    const std::string in = shell_quoted(name);
    const std::string out = shell_quoted(output_for(name));
    std::string command;
    for (std::size_t at = 0; at < pattern.size();) {  // one pass: a name may hold IN or OUT
        if (pattern.compare(at, 3, "OUT") == 0) {
            command += out;
            at += 3;
        } else if (pattern.compare(at, 2, "IN") == 0) {
            command += in;
            at += 2;
        } else {
            command += pattern[at++];
        }
    }
    return command;
}

}  // namespace

void GreyLevels::look(const ImageColor& image, const std::uint8_t* bytes, std::size_t count) {
    if (seen_ || image.header().max_value <= 0 || image.header().max_value > 255) return;
    const auto white = static_cast<std::uint8_t>(image.header().max_value);
    std::uint8_t grey = 0;
    for (std::size_t i = 0; i < count; ++i) {
        grey |= static_cast<std::uint8_t>((bytes[i] != 0) & (bytes[i] != white));
    }
    seen_ = grey != 0;
}

void ImageNotes::tell(Cause cause, const std::string& line) {
    if (++counts_[cause] <= TOLD) tell_.say(line);
}

void ImageNotes::image(const std::string& name, int open_error, const ImageColor& image,
                       bool grey) {
    ++images_;
    components_ += image.found().components;
    glyphs_ += image.found().glyphs;
    if (image.size() == 0) ++without_pixels_;
    if (open_error != 0) {
        tell(CANNOT_OPEN, "cannot open " + shell_quoted(name) + ": " + std::strerror(open_error));
        return;
    }
    // Another form than P5 is read as bytes, if at all: told whatever it gave. A P5 file that
    // gives no pixels is looked at for a comment in its header.
    const bool p5 = std::strncmp(image.header().magic, "P5", 2) == 0;
    if (!p5 || image.size() == 0) {
        const Form* form = form_of(head_of(name));
        std::string line = shell_quoted(name) + ": " + form->what;
        line += image.size() == 0 ? ", which gives no pixels" : ", read as bytes";
        if (form->convert != nullptr) line += "; convert it: " + commands_for(form->convert, name);
        tell(FORM, line);
        return;
    }
    const std::string white = std::to_string(image.header().max_value);
    if (image.header().max_value > 255) {
        tell(SIXTEEN_BITS, shell_quoted(name) + ": 16-bit samples (maximum value " + white +
                               ") are read a byte a pixel; convert it: " +
                               commands_for("pamdepth 255 IN | ", name));
    } else if (grey) {
        tell(GREY, shell_quoted(name) + ": grey levels (pixels neither 0 nor " + white +
                       "), which count as background: only 0 is ink; threshold it: " +
                       commands_for("", name));
    } else if (image.found().components == 0) {
        tell(BLANK, shell_quoted(name) + ": a blank page: no pixel is ink (0)");
    }
}

void ImageNotes::sum_up() {
    static const char* const what[CAUSES] = {"that cannot be opened", "whose form gives no pixels",
                                             "of grey levels", "that are blank",
                                             "of 16-bit samples"};
    for (int cause = 0; cause < CAUSES; ++cause) {
        if (counts_[cause] > TOLD) {
            tell_.say("and " + std::to_string(counts_[cause] - TOLD) + " more images " +
                      what[cause]);
        }
    }
}

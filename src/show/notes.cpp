// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "show/notes.h"

#include <cctype>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* PROGRAM = "glyphrank-show";
// Images told one by one for each cause; the others are summed up.
constexpr std::int64_t TOLD = 3;

// What a file whose first bytes are head is, where it is not the raw PGM this program reads,
// and the command that makes one of it (NAME for the file's name); null where it looks like one.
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
    static const Form png = {
        "a PNG image", "pngtopnm NAME | ppmtopgm | pgmtopbm -threshold | pbmtopgm 1 1 > NAME.pgm"};
    static const Form tiff = {
        "a TIFF image",
        "tifftopnm NAME | ppmtopgm | pgmtopbm -threshold | pbmtopgm 1 1 > NAME.pgm"};
    static const Form bitmap = {"a PBM bitmap", "pbmtopgm 1 1 NAME > NAME.pgm"};
    static const Form plain = {"a plain PGM (P2)", "pamdepth 255 NAME > NAME-p5.pgm"};
    static const Form colour = {"a colour image",
                                "ppmtopgm NAME | pgmtopbm -threshold | pbmtopgm 1 1 > NAME.pgm"};
    static const Form comment = {"a PGM with a comment in its header",
                                 "pamdepth 255 NAME > NAME-p5.pgm"};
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

// The command with NAME replaced by the image's name.
std::string command_for(const char* convert, const std::string& name) {
    std::string command = convert;
    for (std::size_t at = command.find("NAME"); at != std::string::npos;
         at = command.find("NAME", at + name.size())) {
        command.replace(at, 4, name);
    }
    return command;
}

}  // namespace

void ImageNotes::tell(Cause cause, const std::string& line) {
    if (++counts_[cause] <= TOLD) std::fprintf(out_, "%s: %s\n", PROGRAM, line.c_str());
}

void ImageNotes::image(const std::string& name, int open_error, const ImageColor& image) {
    ++images_;
    components_ += image.found().components;
    glyphs_ += image.found().glyphs;
    if (image.size() == 0) ++without_pixels_;
    if (open_error != 0) {
        tell(CANNOT_OPEN, "cannot open " + name + ": " + std::strerror(open_error));
        return;
    }
    // Another form than P5 is read as bytes, if at all: told whatever it gave. A P5 file that
    // gives no pixels is looked at for a comment in its header.
    const bool p5 = std::strncmp(image.magic, "P5", 2) == 0;
    if (!p5 || image.size() == 0) {
        const Form* form = form_of(head_of(name));
        std::string line = name + ": " + form->what;
        line += image.size() == 0 ? ", which gives no pixels" : ", read as bytes";
        if (form->convert != nullptr) line += "; convert it: " + command_for(form->convert, name);
        tell(FORM, line);
        return;
    }
    if (image.max_value > 255) {
        tell(SIXTEEN_BITS, name + ": 16-bit samples (maximum value " +
                               std::to_string(image.max_value) +
                               ") are read a byte a pixel; convert it: " +
                               command_for("pamdepth 255 NAME > NAME-8bit.pgm", name));
    } else if (image.found().components == 0) {
        tell(NO_INK, name + ": no pixel is ink (0); threshold it: " +
                         command_for("pamthreshold -simple NAME | pamtopnm | pbmtopgm 1 1 > "
                                     "NAME-bw.pgm",
                                     name));
    }
}

void ImageNotes::sum_up() {
    static const char* const what[CAUSES] = {"that cannot be opened", "whose form gives no pixels",
                                             "without ink", "of 16-bit samples"};
    for (int cause = 0; cause < CAUSES; ++cause) {
        if (counts_[cause] > TOLD) {
            std::fprintf(out_, "%s: and %lld more images %s\n", PROGRAM,
                         static_cast<long long>(counts_[cause] - TOLD), what[cause]);
        }
    }
}

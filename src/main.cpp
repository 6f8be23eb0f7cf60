// glyphrank LIST K MIN_AREA
//
// Prints the glyph of rank K, in byte order, among the glyphs of more than MIN_AREA pixels of
// every image that LIST names. Writes that one line and nothing else, ever.
// Exit status: 0 printed, 1 no glyph of rank K, 2 too few arguments or the line not written.

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "image.h"

namespace {

constexpr int EXIT_PRINTED = 0;
constexpr int EXIT_NO_GLYPH = 1;
constexpr int EXIT_USAGE_OR_OUTPUT = 2;

// atoi's reading (leading white space, an optional sign, decimal digits, 0 when no number
// starts the text), except that a number beyond 32 bits saturates instead of being undefined.
std::int32_t parse_int(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        magnitude = std::min(limit, magnitude * 10 + (*text - '0'));
        ++text;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Writes the line and reports whether all of it reached standard output.
bool write_line(const std::string& glyph) {
    std::fwrite(glyph.data(), 1, glyph.size(), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return EXIT_USAGE_OR_OUTPUT;
    // A reader that went away must give the exit status of a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);

    const std::int32_t rank = parse_int(argv[2]);
    const std::int32_t min_area = parse_int(argv[3]);
    // Ranks of 0 and below have no glyph; -1 keeps k + 1 from overflowing.
    const std::int32_t k = rank > 0 ? rank - 1 : -1;

    std::ifstream list(argv[1]);
    std::ifstream image_file;
    std::vector<std::string> candidates;

    std::string name;
    while (list >> name) {
        image_file.open(name, std::ios::in);
        auto image = std::make_unique<ImageColor>(image_file);
        image->process_image(candidates, min_area, k);
        image.reset();
        image_file.close();
    }

    if (k < 0 || static_cast<std::size_t>(k) >= candidates.size()) return EXIT_NO_GLYPH;
    return write_line(candidates[static_cast<std::size_t>(k)]) ? EXIT_PRINTED
                                                               : EXIT_USAGE_OR_OUTPUT;
}

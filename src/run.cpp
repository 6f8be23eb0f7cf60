#include "run.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <memory>

#include "image.h"
#include "select.h"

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

bool parse_arguments(int argc, char** argv, Arguments& arguments) {
    if (argc < 4) return false;
    const std::int32_t rank = parse_int(argv[2]);
    arguments.list = argv[1];
    // Ranks of 0 and below have no glyph; -1 keeps k + 1 from overflowing.
    arguments.k = rank > 0 ? rank - 1 : -1;
    arguments.min_area = parse_int(argv[3]);
    return true;
}

bool read_name(std::istream& list, std::string& name) {
    // With badbit in the mask, the stream lets a std::bad_alloc from the name's growth through
    // instead of swallowing it as a read error; a real read error comes as ios_base::failure.
    list.exceptions(std::ios::badbit);
    try {
        return static_cast<bool>(list >> name);
    } catch (const std::ios_base::failure&) {
        return false;
    }
}

void add_image(std::ifstream& image_file, const std::string& name, std::vector<Glyph>& candidates,
               const Arguments& arguments) {
    image_file.open(name, std::ios::in);
    auto image = std::make_unique<ImageColor>(image_file);
    image->process_image(candidates, arguments.min_area, arguments.k);
    image.reset();
    image_file.close();
}

void merge_smallest(std::vector<Glyph>& candidates, std::vector<Glyph> other, std::int32_t k) {
    candidates.insert(candidates.end(), std::make_move_iterator(other.begin()),
                      std::make_move_iterator(other.end()));
    keep_smallest(candidates, k);
}

const Glyph* glyph_of_rank(const std::vector<Glyph>& candidates, std::int32_t k) {
    if (k < 0 || static_cast<std::size_t>(k) >= candidates.size()) return nullptr;
    return &candidates[static_cast<std::size_t>(k)];
}

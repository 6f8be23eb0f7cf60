// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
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
    // The limit is the largest magnitude for the sign: 2147483648 after a minus, 2147483647
    // otherwise. The first does not fit 32 bits, so magnitude and limit are kept in 64.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        // Clamping at each digit, not after the loop, bounds the product at ten times the limit,
        // so no length of text overflows. Once reached, the limit holds: 99999999999 ends as
        // 2147483647.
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
        // A last name that ends at the end of the file still counts: eofbit alone does not make
        // the stream false, only a failed extraction does.
        return static_cast<bool>(list >> name);
    } catch (const std::ios_base::failure&) {
        return false;
    }
}

void add_image(std::ifstream& image_file, ImageColor& image, const std::string& name,
               std::vector<Glyph>& candidates, const Arguments& arguments) {
    // A successful open clears the state flags that the previous image left, such as end of file,
    // so the one stream can be used again.
    image_file.open(name, std::ios::in);
    image.read_pgm(image_file);
    image.process_image(candidates, arguments.min_area, arguments.k);
    image_file.close();
}

void merge_smallest(std::vector<Glyph>& candidates, std::vector<Glyph> other, std::int32_t k) {
    candidates.insert(candidates.end(), std::make_move_iterator(other.begin()),
                      std::make_move_iterator(other.end()));
    keep_smallest(candidates, k);
}

namespace {

// Least significant byte first, by shifts, so the bytes are the same on either byte order: 258
// gives 2, 1 and six zeros.
void put_size(std::string& bytes, std::uint64_t size) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(size >> (8 * i) & 0xff));
}

bool take_size(std::string_view& bytes, std::uint64_t& size) {
    if (bytes.size() < 8) return false;
    size = 0;
    // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // higher bits.
    for (int i = 0; i < 8; ++i)
        size |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    bytes.remove_prefix(8);
    return true;
}

// Each item's bytes after their length, after the number of items.
template <class Item, class BytesOf>
std::string pack(const std::vector<Item>& items, BytesOf bytes_of) {
    // The exact length, for a single allocation: names of 2 and 1 bytes take 8 + (8 + 2) + (8 + 1)
    // = 27.
    std::size_t total = 8;
    for (const Item& item : items) total += 8 + bytes_of(item).size();
    std::string bytes;
    bytes.reserve(total);
    put_size(bytes, items.size());
    for (const Item& item : items) {
        put_size(bytes, bytes_of(item).size());
        bytes += bytes_of(item);
    }
    return bytes;
}

template <class Item, class Make>
bool unpack(std::string_view bytes, std::vector<Item>& items, Make make) {
    std::uint64_t count = 0;
    if (!take_size(bytes, count)) return false;
    // The count is not used to reserve memory: a false one ends the loop at the first size that
    // cannot be taken.
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t size = 0;
        // The size must be checked before it is used: substr would quietly shorten the item, and
        // remove_prefix past the end is undefined.
        if (!take_size(bytes, size) || size > bytes.size()) return false;
        items.push_back(make(std::string(bytes.substr(0, size))));
        bytes.remove_prefix(size);
    }
    // Bytes left over after the last item also make the result false.
    return bytes.empty();
}

}  // namespace

std::string pack_glyphs(const std::vector<Glyph>& glyphs) {
    return pack(glyphs, [](const Glyph& glyph) -> const std::string& { return glyph.code(); });
}

bool unpack_glyphs(std::string_view bytes, std::vector<Glyph>& glyphs) {
    return unpack(bytes, glyphs,
                  [](std::string code) { return Glyph::from_code(std::move(code)); });
}

std::string pack_names(const std::vector<std::string>& names) {
    // The written return type matters: a deduced one would be std::string, copying each name at
    // every call.
    return pack(names, [](const std::string& name) -> const std::string& { return name; });
}

bool unpack_names(std::string_view bytes, std::vector<std::string>& names) {
    return unpack(bytes, names, [](std::string name) { return name; });
}

// With 6 ranks, 5 sends to 4 and 3 to 2 at step 1; 2 sends to 0 at step 2, where 4 finds no rank 6
// and goes on; 4 sends to 0 at step 4.
std::vector<MergeStep> merge_schedule(int rank, int ranks) {
    std::vector<MergeStep> steps;
    for (std::int64_t step = 1; step < ranks; step *= 2) {
        // A rank still in the loop is a multiple of step, since the others have sent and left, so
        // the remainder is either 0 or step.
        const int peer = static_cast<int>(rank % (2 * step) == step ? rank - step : rank + step);
        if (peer < rank) {
            steps.push_back({MergeStep::Send, peer});
            break;
        }
        if (rank % (2 * step) == 0 && rank + step < ranks)
            steps.push_back({MergeStep::Receive, peer});
    }
    return steps;
}

const Glyph* glyph_of_rank(const std::vector<Glyph>& candidates, std::int32_t k) {
    if (k < 0 || static_cast<std::size_t>(k) >= candidates.size()) return nullptr;
    // The pointer is into candidates and holds only until that vector is changed or destroyed.
    return &candidates[static_cast<std::size_t>(k)];
}

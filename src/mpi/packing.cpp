// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/packing.h"

#include <cstdint>
#include <utility>

namespace {

// Least significant byte first, whatever the machine's own byte order: 258 goes out as 2, 1, 0, 0,
// 0, 0, 0, 0.
void put_size(std::string& bytes, std::uint64_t size) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(size >> (8 * i) & 0xff));
}

// Moves the view past the eight bytes it reads; with fewer than eight left, both arguments stay as
// they were.
bool take_size(std::string_view& bytes, std::uint64_t& size) {
    if (bytes.size() < 8) return false;
    size = 0;
    for (int i = 0; i < 8; ++i)
        size |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    bytes.remove_prefix(8);
    return true;
}

// Each item's bytes after their length, after the number of items.
template <class Item, class BytesOf>
std::string pack(const std::vector<Item>& items, BytesOf bytes_of) {
    // The exact length first, so that the string grows once: items of 3 and 5 bytes need 8 + 11 +
    // 13 = 32.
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
    // The count reserves nothing: one that is too high just runs out of bytes and ends in false.
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t size = 0;
        // Compared with what is left after the length itself, so the substr below always takes a
        // whole item.
        if (!take_size(bytes, size) || size > bytes.size()) return false;
        items.push_back(make(std::string(bytes.substr(0, size))));
        bytes.remove_prefix(size);
    }
    // Bytes after the last item also mean failure, though the items stay appended.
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
    // Without the reference return type the lambda would copy each name every time pack asks for
    // it.
    return pack(names, [](const std::string& name) -> const std::string& { return name; });
}

bool unpack_names(std::string_view bytes, std::vector<std::string>& names) {
    return unpack(bytes, names, [](std::string name) { return name; });
}

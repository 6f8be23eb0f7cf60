// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/packing.h"

#include <cstdint>
#include <utility>

namespace {

// Turns glyphs, names, keys and splitters into flat byte strings and back. All lists share one
// layout, a count and then items after their lengths, which pack writes and unpack reads; keys
// nest it, as packed glyphs and a string of flags wrapped as two names. Sizes take eight bytes,
// lowest first, whatever the machine's own byte order. Readers consume a view from the front, so
// fields must be taken in the order they were put.
void put_size(std::string& bytes, std::uint64_t size) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(size >> (8 * i) & 0xff));
}

bool take_size(std::string_view& bytes, std::uint64_t& size) {
    if (bytes.size() < 8) return false;
    size = 0;
    // The bytes 44, 1 and six zeros give 44 + 256 = 300. Going through unsigned char keeps bytes
    // from 0x80 up from counting as negative.
    for (int i = 0; i < 8; ++i)
        size |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    bytes.remove_prefix(8);
    return true;
}

// Each item's bytes after their length, after the number of items.
template <class Item, class BytesOf>
std::string pack(const std::vector<Item>& items, BytesOf bytes_of) {
    // The exact final length, so that appending never reallocates: "ab" and "cde" take 8 + (8 + 2)
    // + (8 + 3) = 29 bytes.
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
    // The count is not used to reserve memory; one larger than the bytes can hold ends at the
    // first missing item.
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t size = 0;
        // Compared with what remains after the length itself, which keeps substr and remove_prefix
        // within the view.
        if (!take_size(bytes, size) || size > bytes.size()) return false;
        items.push_back(make(std::string(bytes.substr(0, size))));
        bytes.remove_prefix(size);
    }
    // Bytes left over after the last item also count as a failure, though the items have been
    // appended by then.
    return bytes.empty();
}

}  // namespace

std::string pack_glyphs(const std::vector<Glyph>& glyphs) {
    // The spelled-out return type matters: without it the lambda would return a copy of the code,
    // and pack calls it three times for each glyph.
    return pack(glyphs, [](const Glyph& glyph) -> const std::string& { return glyph.code(); });
}

bool unpack_glyphs(std::string_view bytes, std::vector<Glyph>& glyphs) {
    return unpack(bytes, glyphs,
                  [](std::string code) { return Glyph::from_code(std::move(code)); });
}

std::string pack_names(const std::vector<std::string>& names) {
    return pack(names, [](const std::string& name) -> const std::string& { return name; });
}

bool unpack_names(std::string_view bytes, std::vector<std::string>& names) {
    return unpack(bytes, names, [](std::string name) { return name; });
}

namespace {

// Keys as their texts, then a byte a key: 1 where it is cut.
std::string pack_keys(const std::vector<Key>& keys) {
    std::vector<Glyph> texts;
    std::string cuts;
    for (const Key& key : keys) {
        texts.push_back(key.text);
        cuts.push_back(key.cut ? '\1' : '\0');
    }
    // The zero bytes in cuts survive because names are delimited by length, not by a terminator.
    return pack_names({pack_glyphs(texts), cuts});
}

bool unpack_keys(std::string_view bytes, std::vector<Key>& keys) {
    std::vector<std::string> parts;
    std::vector<Glyph> texts;
    // The order of the tests matters: parts[0] and parts[1] may be read only once there are known
    // to be two parts.
    if (!unpack_names(bytes, parts) || parts.size() != 2 || !unpack_glyphs(parts[0], texts) ||
        texts.size() != parts[1].size()) {
        return false;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (parts[1][i] != '\0' && parts[1][i] != '\1') return false;
        keys.push_back({std::move(texts[i]), parts[1][i] == '\1'});
    }
    return true;
}

}  // namespace

std::string pack_sample(std::uint64_t share, const std::vector<Key>& keys) {
    std::string bytes;
    put_size(bytes, share);
    bytes.append(pack_keys(keys));
    return bytes;
}

bool unpack_sample(std::string_view bytes, std::uint64_t& share, std::vector<Key>& keys) {
    // take_size must run first, as it moves the view on to where the keys begin.
    return take_size(bytes, share) && unpack_keys(bytes, keys);
}

std::string pack_splitters(const Splitters& splitters) {
    std::vector<Key> keys;
    if (splitters.has_low) keys.push_back(splitters.low);
    if (splitters.has_high) keys.push_back(splitters.high);
    // Bit 1 stands for low and bit 2 for high, so 3 means both, with low's key packed first.
    const char which =
        static_cast<char>((splitters.has_low ? 1 : 0) | (splitters.has_high ? 2 : 0));
    std::string bytes(1, which);
    bytes.append(pack_keys(keys));
    return bytes;
}

bool unpack_splitters(std::string_view bytes, Splitters& splitters) {
    std::vector<Key> keys;
    // Tests for emptiness before reading the first byte, and refuses any bit other than the two in
    // use.
    if (bytes.empty() || (bytes[0] & ~3) != 0 || !unpack_keys(bytes.substr(1), keys)) return false;
    splitters.has_low = (bytes[0] & 1) != 0;
    splitters.has_high = (bytes[0] & 2) != 0;
    // Each flag set must have its key: 3 needs two, 0 needs none. The flags in splitters have
    // already changed when this fails.
    if (keys.size() != static_cast<std::size_t>(splitters.has_low + splitters.has_high))
        return false;
    // With only one key, front and back are the same element, so either flag alone finds its key.
    if (splitters.has_low) splitters.low = keys.front();
    if (splitters.has_high) splitters.high = keys.back();
    return true;
}

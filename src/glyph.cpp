// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "glyph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <vector>

#include "bit_count.h"
#include "glyphrank_limits.h"

namespace {

// The stretches read faster: the bits form is taken only where it saves more than this many
// bytes, which a small glyph never does.
constexpr std::size_t BITS_SAVING = 16;

// The one rule for a glyph's form, which every way of building one follows, so that equal texts
// have equal codes: the bits form (bits_size bytes) where the stretches form takes more than
// BITS_SAVING bytes more. stretches_size may be the size of part of the stretches form, or a
// lower bound of it: the form only grows, so a part that takes the bits form decides for all.
bool takes_bits_form(std::size_t stretches_size, std::size_t bits_size) {
    return stretches_size > bits_size + BITS_SAVING;
}

// A length in LEB128, the one encoding of the stretches form: seven bits a byte from the
// lowest, the high bit set on every byte but the last. Written at `out`; returns its end.
char* put_length(char* out, std::uint64_t length) {
    for (; length >= 0x80; length >>= 7) *out++ = static_cast<char>((length & 0x7f) | 0x80);
    *out++ = static_cast<char>(length);
    return out;
}

void put_length(std::string& code, std::uint64_t length) {
    char bytes[10];  // 64 bits, 7 a byte
    code.append(bytes, static_cast<std::size_t>(put_length(bytes, length) - bytes));
}

// Calls changes_of(i, changes) for every word i of the text of `length` bits in words whose
// characters change: bit j of changes set where character 64 i + j differs from the one
// before it (the first character from a '1' before the text), none past the length.
template <class Changes>
void for_each_change_word(const std::uint64_t* words, std::int64_t length, Changes changes_of) {
    const auto count = static_cast<std::size_t>((length + 63) / 64);
    std::uint64_t before = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t changes = words[i] ^ (words[i] << 1 | before);
        if (i + 1 == count && length % 64 != 0) changes &= (std::uint64_t{1} << (length % 64)) - 1;
        before = words[i] >> 63;
        if (changes != 0) changes_of(i, changes);
    }
}

std::size_t length_size(std::uint64_t length) {
    std::size_t size = 1;
    for (; length >= 0x80; length >>= 7) ++size;
    return size;
}

// Reads a LEB128 length at `at`, moving past it.
std::uint64_t take_length(const std::uint8_t*& at, const std::uint8_t* end) {
    std::uint64_t length = 0;
    for (int shift = 0; at != end && shift < 64; shift += 7) {
        const std::uint8_t byte = *at++;
        length |= std::uint64_t{byte & 0x7fu} << shift;
        if (byte < 0x80) break;
    }
    return length;
}

// The size of the bits form of a text of `length` characters.
std::size_t bits_form_size(std::uint64_t length) {
    return sizeof BITS_MARK + length_size(length) + static_cast<std::size_t>((length + 7) / 8);
}

// A text a bit a character, as the bits form holds it: character i in bit i % 8 of byte i / 8,
// set for '0'; the bits past the length clear.
struct BitText {
    const std::uint8_t* bytes = nullptr;
    std::uint64_t length = 0;  // characters

    std::uint64_t byte_count() const { return (length + 7) / 8; }
};

// Bytes at .. at + 7 as a word, byte at + i in bits 8i .. 8i + 7 on either byte order; those past
// count clear.
std::uint64_t load_bytes(const std::uint8_t* bytes, std::uint64_t count, std::uint64_t at) {
    std::uint64_t word = 0;
    if (at + 8 <= count) {
        std::memcpy(&word, bytes + at, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        return word;
    }
    for (std::uint64_t i = 0; i < 8 && at + i < count; ++i) {
        word |= std::uint64_t{bytes[at + i]} << (8 * i);
    }
    return word;
}

// Characters at .. at + 63 of the text as a word, character at + i in bit i; those past the
// bytes clear.
std::uint64_t word_at(const BitText& text, std::uint64_t at) {
    const std::uint64_t count = text.byte_count();
    const std::uint64_t byte = at / 8;
    const auto shift = static_cast<int>(at % 8);
    std::uint64_t word = load_bytes(text.bytes, count, byte) >> shift;
    if (shift != 0 && byte + 8 < count) word |= std::uint64_t{text.bytes[byte + 8]} << (64 - shift);
    return word;
}

// The low n bits, n <= 64.
std::uint64_t low_bits(std::uint64_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// The first of the characters from .. to - 1 of the text that is '0' (zeros) or '1', or to.
std::uint64_t next_of(const BitText& text, std::uint64_t from, std::uint64_t to, bool zeros) {
    for (std::uint64_t at = from; at < to; at += 64) {
        const std::uint64_t word = zeros ? word_at(text, at) : ~word_at(text, at);
        const std::uint64_t found = word & low_bits(to - at);
        if (found != 0) return at + static_cast<std::uint64_t>(std::countr_zero(found));
    }
    return to;
}

// The first of n characters where a's text from character pa on and b's from pb on differ, or
// n: a word at a time, and where both start on a byte, equal blocks passed over by memcmp.
std::uint64_t first_difference(const BitText& a, std::uint64_t pa, const BitText& b,
                               std::uint64_t pb, std::uint64_t n) {
    constexpr std::uint64_t BLOCK = 256;  // bytes
    std::uint64_t done = 0;
    if (pa % 8 == 0 && pb % 8 == 0) {
        const std::uint8_t* const x = a.bytes + pa / 8;
        const std::uint8_t* const y = b.bytes + pb / 8;
        while (n - done >= 8 * BLOCK && std::memcmp(x + done / 8, y + done / 8, BLOCK) == 0) {
            done += 8 * BLOCK;
        }
    }
    for (; done < n; done += 64) {
        const std::uint64_t differ =
            (word_at(a, pa + done) ^ word_at(b, pb + done)) & low_bits(n - done);
        if (differ != 0) return done + static_cast<std::uint64_t>(std::countr_zero(differ));
    }
    return n;
}

// Where a text stands against another, and how many characters both have before the first
// that differs (or before the shorter ends).
struct Comparison {
    Glyph::Order order;
    std::uint64_t common;
};

// The order of the text of which `rest` characters remain, after the other's remain `other`,
// with no difference between them.
Glyph::Order by_length(std::uint64_t rest, std::uint64_t other) {
    if (rest == other) return Glyph::Order::Equal;
    return rest < other ? Glyph::Order::Prefix : Glyph::Order::Extends;
}

Glyph::Order reversed(Glyph::Order order) {
    switch (order) {
        case Glyph::Order::Prefix:
            return Glyph::Order::Extends;
        case Glyph::Order::Less:
            return Glyph::Order::Greater;
        case Glyph::Order::Equal:
            return Glyph::Order::Equal;
        case Glyph::Order::Greater:
            return Glyph::Order::Less;
        case Glyph::Order::Extends:
            return Glyph::Order::Prefix;
    }
    assert(false && "an order of five");
    return order;
}

Comparison compare_bits(const BitText& a, std::uint64_t pa, const BitText& b, std::uint64_t pb) {
    const std::uint64_t rest_a = a.length - std::min(pa, a.length);
    const std::uint64_t rest_b = b.length - std::min(pb, b.length);
    const std::uint64_t n = std::min(rest_a, rest_b);
    const std::uint64_t at = first_difference(a, pa, b, pb, n);
    if (at == n) return {by_length(rest_a, rest_b), n};
    const bool a_zero = (word_at(a, pa + at) & 1) != 0;
    return {a_zero ? Glyph::Order::Less : Glyph::Order::Greater, at};
}

// Stretch by stretch, from where both stand.
Comparison compare_stretches(Stretches& x, Stretches& y) {
    std::uint64_t common = 0;
    for (;;) {
        // Past empty stretches (only the first can be) and finished ones.
        const bool x_done = !x.more();
        const bool y_done = !y.more();
        if (x_done || y_done) return {by_length(x_done ? 0 : 1, y_done ? 0 : 1), common};
        if (x.zeros != y.zeros) {
            return {x.zeros ? Glyph::Order::Less : Glyph::Order::Greater, common};
        }
        const std::uint64_t both = std::min(x.left, y.left);
        x.left -= both;
        y.left -= both;
        common += both;
    }
}

// A text of stretches against one of bits from character pb on: each stretch looked for in
// the bits a word at a time.
Comparison compare_with_bits(Stretches& x, const BitText& b, std::uint64_t pb) {
    const std::uint64_t start = pb;
    for (;;) {
        const bool x_done = !x.more();
        const bool b_done = pb >= b.length;
        if (x_done || b_done) return {by_length(x_done ? 0 : 1, b_done ? 0 : 1), pb - start};
        const std::uint64_t n = std::min(x.left, b.length - pb);
        // The first character of b that differs from the stretch's.
        const std::uint64_t other = next_of(b, pb, pb + n, !x.zeros);
        if (other < pb + n) {
            return {x.zeros ? Glyph::Order::Less : Glyph::Order::Greater, other - start};
        }
        pb += n;
        x.left -= n;
    }
}

// The bits form of a code, where it is one.
bool bits_of(const std::string& code, BitText& text) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(code.data());
    const auto* const end = at + code.size();
    if (end - at < 2 || at[0] != BITS_MARK[0] || at[1] != BITS_MARK[1]) return false;
    at += sizeof BITS_MARK;
    const std::uint64_t length = take_length(at, end);
    // No more characters than the bytes hold, whatever the length says.
    text = {at, std::min<std::uint64_t>(length, 8 * static_cast<std::uint64_t>(end - at))};
    return true;
}

// The number of stretches whose lengths lie in code[0 .. offset): its bytes that end a length.
std::size_t lengths_before(const std::string& code, std::size_t offset) {
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(code.data());
    std::size_t ends = 0;
    std::size_t at = 0;
    for (; at + 8 <= offset; at += 8) {
        const std::uint64_t word = load_bytes(bytes, offset, at);
        ends += 8 - static_cast<std::size_t>(count_ones(word & 0x8080808080808080ULL));
    }
    for (; at < offset; ++at) ends += bytes[at] < 0x80 ? 1 : 0;
    return ends;
}

// Two codes of the stretches form from their start: the bytes they share hold the same
// stretches, so the comparison starts at the first byte where they differ. That byte may lie
// inside a length; read from there, the two lengths compare as they do whole (LEB128 writes
// the low digits first, and those before it are equal), and the stretch decides the order.
Glyph::Order order_of_stretch_codes(const Glyph& a, const Glyph& b) {
    const std::string& x = a.code();
    const std::string& y = b.code();
    const auto shorter = static_cast<std::ptrdiff_t>(std::min(x.size(), y.size()));
    const auto differ = static_cast<std::size_t>(
        std::mismatch(x.begin(), x.begin() + shorter, y.begin()).first - x.begin());
    // A code that is the start of the other ends on a whole length: its text is a prefix.
    if (differ == static_cast<std::size_t>(shorter)) return by_length(x.size(), y.size());
    const std::size_t read = lengths_before(x, differ);
    Stretches sx(a);
    Stretches sy(b);
    sx.resume(differ, read);
    sy.resume(differ, read);
    return compare_stretches(sx, sy).order;
}

// a's text from character `from` on against b's from `other_from` on.
Comparison compare_from(const Glyph& a, std::uint64_t from, const Glyph& b,
                        std::uint64_t other_from) {
    BitText a_bits;
    BitText b_bits;
    const bool a_in_bits = bits_of(a.code(), a_bits);
    const bool b_in_bits = bits_of(b.code(), b_bits);
    if (a_in_bits && b_in_bits) return compare_bits(a_bits, from, b_bits, other_from);
    if (a_in_bits) {
        Stretches y(b);
        y.skip(other_from);
        const Comparison c = compare_with_bits(y, a_bits, from);
        return {reversed(c.order), c.common};
    }
    Stretches x(a);
    x.skip(from);
    if (b_in_bits) return compare_with_bits(x, b_bits, other_from);
    Stretches y(b);
    y.skip(other_from);
    return compare_stretches(x, y);
}

}  // namespace

// The bits form: its length, then the bits.
void Stretches::start_bits() {
    at_ += sizeof BITS_MARK;
    length_ = take_length(at_, end_);
    // No more characters than the bytes hold, whatever the length says.
    length_ = std::min<std::uint64_t>(length_, 8 * static_cast<std::uint64_t>(end_ - at_));
    bits_ = at_;
}

std::uint64_t Stretches::long_length() {
    return take_length(at_, end_);
}

// The stretch that starts at position_: as many characters as follow with its bit.
bool Stretches::next_of_bits() {
    if (started_ && position_ >= length_) return false;
    zeros = started_ && !zeros;
    started_ = true;
    const std::uint64_t start = position_;
    position_ = next_of(BitText{bits_, length_}, position_, length_, !zeros);
    left = position_ - start;
    return true;
}

void Stretches::skip(std::uint64_t count) {
    if (bits_ != nullptr && count > left) {
        // In the bits form straight to the character: the stretch it stands in, from there.
        const std::uint64_t to = position_ - left + count;
        if (to >= length_) {
            started_ = true;
            position_ = length_;
            left = 0;
            return;
        }
        const BitText text{bits_, length_};
        zeros = (word_at(text, to) & 1) != 0;
        started_ = true;
        position_ = next_of(text, to, length_, !zeros);
        left = position_ - to;
        return;
    }
    while (count > 0 && more()) {
        const std::uint64_t taken = std::min(count, left);
        left -= taken;
        count -= taken;
    }
}

void Stretches::resume(std::size_t offset, std::size_t read) {
    assert(bits_ == nullptr && offset <= static_cast<std::size_t>(end_ - begin_));
    at_ = begin_ + offset;
    started_ = read > 0;
    zeros = read > 0 && read % 2 == 0;  // the stretch before: '1' first, then by turns
    left = 0;
}

Glyph Glyph::from_text(std::string_view text) {
    GlyphBuilder builder;
    builder.start(static_cast<std::int64_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '0') builder.ink(static_cast<std::int64_t>(i), 1);
    }
    return builder.build();
}

Glyph Glyph::from_code(std::string code) {
    Glyph glyph;
    glyph.code_ = std::move(code);
    return glyph;
}

namespace {

// The eight characters of each byte of the bits form, character i from bit i: a set bit is '0'.
constexpr auto CHARACTERS_OF_BYTE = [] {
    std::array<std::array<char, 8>, 256> characters{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        for (std::size_t i = 0; i < 8; ++i) characters[byte][i] = (byte >> i & 1) != 0 ? '0' : '1';
    }
    return characters;
}();

}  // namespace

void write_characters(const std::uint8_t* bits, std::size_t count, char* to) {
    for (std::size_t at = 0; at < count; ++at, to += 8) {
        std::memcpy(to, CHARACTERS_OF_BYTE[bits[at]].data(), 8);
    }
}

std::string Glyph::text() const {
    BitText bits;
    if (bits_of(code_, bits)) {
        // Whole bytes, then the text cut where it ends.
        std::string text(bits.byte_count() * 8, '1');
        write_characters(bits.bytes, bits.byte_count(), text.data());
        text.resize(bits.length);
        return text;
    }
    // All '1' at first: only the stretches of '0' are written then.
    std::string text(static_cast<std::size_t>(length()), '1');
    char* at = text.data();
    Stretches s(*this);
    while (s.next()) {
        if (s.zeros) std::memset(at, '0', s.left);
        at += s.left;
    }
    return text;
}

std::int64_t Glyph::length() const {
    BitText bits;
    if (bits_of(code_, bits)) return static_cast<std::int64_t>(bits.length);
    // The sum of the stretches' lengths, read straight from the code.
    const auto* at = reinterpret_cast<const std::uint8_t*>(code_.data());
    const auto* const end = at + code_.size();
    std::uint64_t length = 0;
    while (at != end) length += take_length(at, end);
    return static_cast<std::int64_t>(length);
}

std::size_t Glyph::held_bytes() const {
    // An inline code costs nothing beyond the object.
    const bool on_heap = code_.capacity() > std::string().capacity();
    return sizeof(Glyph) + (on_heap ? code_.capacity() + 1 : 0);
}

bool Glyph::write_line(std::FILE* out) const {
    char piece[limits::LINE_PIECE];
    std::size_t used = 0;
    bool written = true;
    const auto put = [&](char c, std::uint64_t count) {
        while (count > 0) {
            const std::size_t n = std::min<std::uint64_t>(count, sizeof piece - used);
            std::memset(piece + used, c, n);
            used += n;
            count -= n;
            if (used == sizeof piece) {
                written = written && std::fwrite(piece, 1, used, out) == used;
                used = 0;
            }
        }
    };
    Stretches s(*this);
    while (s.next()) put(s.zeros ? '0' : '1', s.left);
    put('\n', 1);
    written = written && std::fwrite(piece, 1, used, out) == used;
    return std::fflush(out) == 0 && written && !std::ferror(out);
}

Glyph::Order order(const Glyph& a, const Glyph& b) {
    BitText unused;
    if (!bits_of(a.code(), unused) && !bits_of(b.code(), unused)) {
        return order_of_stretch_codes(a, b);
    }
    return compare_from(a, 0, b, 0).order;
}

Glyph::Order order_from(const Glyph& a, std::int64_t from, const Glyph& b) {
    assert(from >= 0);
    return compare_from(a, static_cast<std::uint64_t>(from), b, 0).order;
}

std::int64_t common_prefix(const Glyph& a, const Glyph& b) {
    return static_cast<std::int64_t>(compare_from(a, 0, b, 0).common);
}

Glyph Glyph::part(std::int64_t from, std::int64_t count) const {
    assert(from >= 0 && count >= 0);
    const std::int64_t length = this->length();
    const std::int64_t begin = std::min(from, length);
    const std::int64_t taken = std::min(count, length - begin);
    BitText bits;
    if (bits_of(code_, bits)) {
        std::vector<std::uint64_t> words(static_cast<std::size_t>((taken + 63) / 64));
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::uint64_t at = 64 * i;
            words[i] = word_at(bits, static_cast<std::uint64_t>(begin) + at) &
                       low_bits(static_cast<std::uint64_t>(taken) - at);
        }
        return GlyphBuilder::from_bits(words.data(), taken);
    }
    GlyphBuilder builder;
    builder.start(taken);
    Stretches s(*this);
    s.skip(static_cast<std::uint64_t>(begin));
    for (std::int64_t at = 0; at < taken && s.more();) {
        const auto n = static_cast<std::int64_t>(
            std::min<std::uint64_t>(s.left, static_cast<std::uint64_t>(taken - at)));
        if (s.zeros) builder.ink(at, n);
        at += n;
        s.left = 0;
    }
    return builder.build();
}

void GlyphBuilder::start(std::int64_t length) {
    code_.clear();
    length_ = length;
    end_ = 0;
    zeros_ = 0;
    bits_size_ = bits_form_size(static_cast<std::uint64_t>(length));
    bits_ = false;
}

void GlyphBuilder::append(std::int64_t length) {
    put_length(code_, static_cast<std::uint64_t>(length));
}

std::uint8_t* GlyphBuilder::bits() {
    return reinterpret_cast<std::uint8_t*>(code_.data()) + sizeof BITS_MARK +
           length_size(static_cast<std::uint64_t>(length_));
}

void GlyphBuilder::set_bits(std::int64_t position, std::int64_t count) {
    std::uint8_t* const bits = this->bits();
    for (std::int64_t at = position; at < position + count;) {
        const auto byte = static_cast<std::size_t>(at / 8);
        const int offset = static_cast<int>(at % 8);
        if (offset == 0 && position + count - at >= 8) {  // whole bytes at once
            const auto whole = static_cast<std::size_t>((position + count - at) / 8);
            std::memset(bits + byte, 0xff, whole);
            at += static_cast<std::int64_t>(whole) * 8;
            continue;
        }
        const int n = static_cast<int>(std::min<std::int64_t>(8 - offset, position + count - at));
        bits[byte] |= static_cast<std::uint8_t>(((1u << n) - 1) << offset);
        at += n;
    }
}

void GlyphBuilder::switch_to_bits() {
    const std::string lengths = std::move(code_);
    code_.assign(bits_size_, '\0');
    code_[0] = static_cast<char>(BITS_MARK[0]);
    code_[1] = static_cast<char>(BITS_MARK[1]);
    std::string length;
    put_length(length, static_cast<std::uint64_t>(length_));
    code_.replace(2, length.size(), length);
    bits_ = true;
    // The stretches written so far, '1' first; the '0' stretch still open follows them.
    const auto* at = reinterpret_cast<const std::uint8_t*>(lengths.data());
    const auto* const end = at + lengths.size();
    std::int64_t position = 0;
    for (bool zeros = false; at != end; zeros = !zeros) {
        const auto stretch = static_cast<std::int64_t>(take_length(at, end));
        if (zeros) set_bits(position, stretch);
        position += stretch;
    }
    if (zeros_ > 0) set_bits(end_ - zeros_, zeros_);
}

void GlyphBuilder::ink(std::int64_t position, std::int64_t count) {
    if (count <= 0) return;
    assert(position >= end_ && position + count <= length_);
    if (bits_) {
        set_bits(position, count);
    } else if (position == end_ && zeros_ > 0) {
        zeros_ += count;  // touches the ink before it: one stretch
    } else {
        if (zeros_ > 0) append(zeros_);
        append(position - end_);  // the '1' stretch before it, empty only at the start
        zeros_ = count;
        end_ = position + count;
        if (takes_bits_form(code_.size(), bits_size_)) switch_to_bits();
        return;
    }
    end_ = position + count;
}

Glyph GlyphBuilder::build() {
    if (!bits_) {
        if (zeros_ > 0) append(zeros_);
        if (length_ > end_) append(length_ - end_);  // the '1' stretch after the last ink
        if (takes_bits_form(code_.size(), bits_size_)) {
            // The form decided by the whole text: rebuilt from its stretches.
            zeros_ = 0;
            end_ = length_;
            switch_to_bits();
        }
    }
    Glyph glyph;
    glyph.code_ = std::move(code_);
    start(0);
    return glyph;
}

Glyph GlyphBuilder::from_bits(const std::uint64_t* words, std::int64_t length) {
    const std::size_t bits_size = bits_form_size(static_cast<std::uint64_t>(length));
    // A stretch begins where the text does and at every change of character, and takes a byte
    // at least: far more stretches than the bits form has bytes decide the form at once.
    std::size_t stretches = 1;
    for_each_change_word(words, length, [&](std::size_t, std::uint64_t changes) {
        stretches += static_cast<std::size_t>(count_ones(changes));
    });
    if (takes_bits_form(stretches, bits_size)) return in_bits_form(words, length);
    if (length == 0) return {};
    // The stretches: from one change of character to the next, the first from the start. A
    // small glyph's are written into a buffer of its own first, then copied once.
    char small[4096];
    const bool fits = stretches * length_size(static_cast<std::uint64_t>(length)) <= sizeof small;
    std::string code;
    char* at = small;
    const auto put = [&](std::uint64_t stretch) {
        if (fits) {
            at = put_length(at, stretch);
        } else {
            put_length(code, stretch);
        }
    };
    std::int64_t last = 0;
    for_each_change_word(words, length, [&](std::size_t i, std::uint64_t changes) {
        for (; changes != 0; changes &= changes - 1) {
            const std::int64_t change =
                static_cast<std::int64_t>(i * 64) + std::countr_zero(changes);
            put(static_cast<std::uint64_t>(change - last));
            last = change;
        }
    });
    put(static_cast<std::uint64_t>(length - last));
    if (fits) code.assign(small, static_cast<std::size_t>(at - small));
    if (takes_bits_form(code.size(), bits_size)) return in_bits_form(words, length);
    Glyph glyph;
    glyph.code_ = std::move(code);
    return glyph;
}

Glyph GlyphBuilder::in_bits_form(const std::uint64_t* words, std::int64_t length) {
    GlyphBuilder builder;
    builder.start(length);
    builder.switch_to_bits();
    std::uint8_t* const bits = builder.bits();
    const auto bytes = static_cast<std::size_t>((length + 7) / 8);
    for (std::size_t i = 0; i < bytes; ++i) {
        bits[i] = static_cast<std::uint8_t>(words[i / 8] >> (8 * (i % 8)));
    }
    return builder.build();
}

bool InkOrder::take(bool zeros, std::uint64_t count) {
    while (count > 0) {
        if (!other_.more()) {  // the glyph's text ended first
            order_ = Glyph::Order::Extends;
            return false;
        }
        if (other_.zeros != zeros) {
            order_ = zeros ? Glyph::Order::Less : Glyph::Order::Greater;
            return false;
        }
        const std::uint64_t common = std::min(count, other_.left);
        count -= common;
        other_.left -= common;
    }
    return true;
}

bool InkOrder::ink(std::int64_t position, std::int64_t count) {
    if (order_ != Glyph::Order::Equal) return false;
    if (count <= 0) return true;
    const bool same = take(false, static_cast<std::uint64_t>(position - end_)) &&
                      take(true, static_cast<std::uint64_t>(count));
    end_ = position + count;
    return same;
}

Glyph::Order InkOrder::decide(std::int64_t length) {
    if (order_ != Glyph::Order::Equal) return order_;
    if (length > end_ && !take(false, static_cast<std::uint64_t>(length - end_))) return order_;
    return other_.more() ? Glyph::Order::Prefix : Glyph::Order::Equal;
}

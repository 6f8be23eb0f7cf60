// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "glyph.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "bit_count.h"
#include "glyphrank_limits.h"

namespace {

// The bytes that begin the bits form.
constexpr std::uint8_t BITS_MARK[2] = {0x80, 0x00};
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

void put_length(std::string& code, std::uint64_t length) {
    while (length >= 0x80) {
        code.push_back(static_cast<char>((length & 0x7f) | 0x80));
        length >>= 7;
    }
    code.push_back(static_cast<char>(length));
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

// 64 bits of bytes[0 .. count) from bit `at` on, bit i of the result being bit at + i; the bits
// past the bytes are clear. On either byte order.
std::uint64_t bits_at(const std::uint8_t* bytes, std::uint64_t count, std::uint64_t at) {
    const std::uint64_t first = at / 8;
    std::uint64_t word = 0;
    for (std::uint64_t i = 0; i < 8 && first + i < count; ++i) {
        word |= std::uint64_t{bytes[first + i]} << (8 * i);
    }
    return word >> (at % 8);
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
    const std::uint64_t bytes = (length_ + 7) / 8;
    const std::uint64_t start = position_;
    while (position_ < length_) {
        const std::uint64_t word = bits_at(bits_, bytes, position_);
        const std::uint64_t valid =
            std::min<std::uint64_t>(64 - position_ % 8, length_ - position_);
        // The first bit that differs from the stretch's own.
        const std::uint64_t other = zeros ? ~word : word;
        const auto same = static_cast<std::uint64_t>(std::countr_zero(other));
        if (same < valid) {
            position_ += same;
            break;
        }
        position_ += valid;
    }
    left = position_ - start;
    return true;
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

std::string Glyph::text() const {
    std::string text;
    Stretches s(*this);
    while (s.next()) text.append(s.left, s.zeros ? '0' : '1');
    return text;
}

std::int64_t Glyph::length() const {
    std::int64_t length = 0;
    Stretches s(*this);
    while (s.next()) length += static_cast<std::int64_t>(s.left);
    return length;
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
    Stretches x(a);
    Stretches y(b);
    for (;;) {
        // Past empty stretches (only the first can be) and finished ones.
        const bool x_done = !x.more();
        const bool y_done = !y.more();
        if (x_done || y_done) {
            if (x_done && y_done) return Glyph::Order::Equal;
            return x_done ? Glyph::Order::Prefix : Glyph::Order::Extends;
        }
        if (x.zeros != y.zeros) return x.zeros ? Glyph::Order::Less : Glyph::Order::Greater;
        const std::uint64_t common = std::min(x.left, y.left);
        x.left -= common;
        y.left -= common;
    }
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
    const auto count = static_cast<std::size_t>((length + 63) / 64);
    const std::size_t bits_size = bits_form_size(static_cast<std::uint64_t>(length));
    // A stretch begins where the text does and at every change of character, and takes a byte
    // at least: far more stretches than the bits form has bytes decide the form at once.
    std::size_t stretches = 1;
    std::uint64_t before = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t changes = words[i] ^ (words[i] << 1 | before);
        if (i + 1 == count && length % 64 != 0) changes &= (std::uint64_t{1} << (length % 64)) - 1;
        stretches += static_cast<std::size_t>(count_ones(changes));
        before = words[i] >> 63;
    }
    if (takes_bits_form(stretches, bits_size)) return in_bits_form(words, length);
    if (length == 0) return {};
    // The stretches: from one change of character to the next, the first from the start. A
    // small glyph's are written into a buffer of its own first, then copied once.
    char small[4096];
    const bool fits = stretches * length_size(static_cast<std::uint64_t>(length)) <= sizeof small;
    std::string code;
    std::size_t used = 0;
    const auto put = [&](std::uint64_t stretch) {
        if (!fits) return put_length(code, stretch);
        for (; stretch >= 0x80; stretch >>= 7)
            small[used++] = static_cast<char>((stretch & 0x7f) | 0x80);
        small[used++] = static_cast<char>(stretch);
    };
    std::int64_t last = 0;
    before = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t changes = words[i] ^ (words[i] << 1 | before);
        if (i + 1 == count && length % 64 != 0) changes &= (std::uint64_t{1} << (length % 64)) - 1;
        before = words[i] >> 63;
        for (; changes != 0; changes &= changes - 1) {
            const std::int64_t at = static_cast<std::int64_t>(i * 64) + std::countr_zero(changes);
            put(static_cast<std::uint64_t>(at - last));
            last = at;
        }
    }
    put(static_cast<std::uint64_t>(length - last));
    if (fits) code.assign(small, used);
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

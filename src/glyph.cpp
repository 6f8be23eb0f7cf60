// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "glyph.h"

#include <algorithm>
#include <cstring>

#include "glyphrank_limits.h"

namespace {

void put_length(std::string& code, std::uint64_t length) {
    while (length >= 0x80) {
        code.push_back(static_cast<char>((length & 0x7f) | 0x80));
        length >>= 7;
    }
    code.push_back(static_cast<char>(length));
}

}  // namespace

bool Stretches::next() {
    if (at_ == end_) return false;
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = *at_++;
        length |= std::uint64_t{byte & 0x7fu} << shift;
        if (byte < 0x80 || at_ == end_) break;
    }
    left = length;
    zeros = started_ && !zeros;
    started_ = true;
    return true;
}

Glyph Glyph::from_text(std::string_view text) {
    GlyphBuilder builder;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '0') builder.ink(static_cast<std::int64_t>(i), 1);
    }
    return builder.finish(static_cast<std::int64_t>(text.size()));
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

void GlyphBuilder::append(std::int64_t length) {
    put_length(code_, static_cast<std::uint64_t>(length));
}

void GlyphBuilder::ink(std::int64_t position, std::int64_t count) {
    if (count <= 0) return;
    if (position == end_ && zeros_ > 0) {
        zeros_ += count;  // touches the ink before it: one stretch
    } else {
        if (zeros_ > 0) append(zeros_);
        append(position - end_);  // the '1' stretch before it, empty only at the start
        zeros_ = count;
    }
    end_ = position + count;
}

Glyph GlyphBuilder::finish(std::int64_t length) {
    if (zeros_ > 0) append(zeros_);
    if (length > end_) append(length - end_);  // the '1' stretch after the last ink
    Glyph glyph;
    glyph.code_ = std::move(code_);
    code_.clear();
    end_ = 0;
    zeros_ = 0;
    return glyph;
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

Glyph::Order InkOrder::finish(std::int64_t length) {
    if (order_ != Glyph::Order::Equal) return order_;
    if (length > end_ && !take(false, static_cast<std::uint64_t>(length - end_))) return order_;
    return other_.more() ? Glyph::Order::Prefix : Glyph::Order::Equal;
}

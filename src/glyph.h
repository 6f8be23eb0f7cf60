// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Components to glyphs: a glyph held by the runs it draws, or a bit a character.
//
// A glyph's text is its component's bounding box written row by row from the top-left, '0'
// for the component's pixels and '1' for everything else in the box; the box's width is not
// part of it. Glyph keeps that text in the smaller of two forms, one byte string either way:
//  - stretches: the lengths of its alternating stretches, a stretch of '1' first (possibly
//    empty), then '0', '1', ... each later stretch non-empty, every length an unsigned LEB128
//    number. A glyph of a few stretches fits the string's inline buffer.
//  - bits: the bytes 0x80 0x00 (which begin no stretches form: LEB128 writes no empty last
//    byte), the text's length in LEB128, then the text a bit a character, set for '0',
//    character i in bit i % 8 of byte i / 8. A glyph of many short stretches (a checkerboard,
//    noise) costs an eighth of its box so, where its stretches would cost a byte a pixel.
// The bits form is taken exactly when the stretches form would be more than 16 bytes longer (it
// reads slower), so the code is a function of the text: equal texts have equal codes.
//
// Glyphs are ordered as their texts are by strcmp: byte by byte, a proper prefix before the
// longer text, so "0" < "00" < "01" < "1". Comparing follows the stretches, not the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The bytes that begin the bits form, which begin no code of the stretches form.
inline constexpr std::uint8_t BITS_MARK[2] = {0x80, 0x00};

// Writes the 8 * count characters of count bytes of a text a bit a character (character i of a
// byte from its bit i, '0' where set), a byte's eight at a time.
void write_characters(const std::uint8_t* bits, std::size_t count, char* to);

class Glyph {
  public:
    Glyph() = default;  // the empty text
    // The glyph of a text of '0' and '1' (any other byte counts as '1').
    static Glyph from_text(std::string_view text);
    // The glyph whose code() is code; code must be a code this class made.
    static Glyph from_code(std::string code);

    std::string text() const;
    std::int64_t length() const;  // characters of the text
    const std::string& code() const { return code_; }
    // Bytes this glyph holds, its own and on the heap.
    std::size_t held_bytes() const;

    // Writes the text and a newline, a bounded piece at a time; true when all of it was
    // written and flushed.
    bool write_line(std::FILE* out) const;

    // Where a's text stands against b's. Both read in their own forms: the bits form a machine
    // word at a time, a stretches form's bytes that equal another's skipped at once, so that
    // the cost follows where the texts first differ, not their length.
    enum class Order { Prefix, Less, Equal, Greater, Extends };
    friend Order order(const Glyph& a, const Glyph& b);
    // Where a's text from its character `from` on stands against b's whole text.
    friend Order order_from(const Glyph& a, std::int64_t from, const Glyph& b);
    // How many characters the two texts share at their start.
    friend std::int64_t common_prefix(const Glyph& a, const Glyph& b);
    // The glyph of characters from .. from + count - 1 of the text, fewer where it ends first.
    Glyph part(std::int64_t from, std::int64_t count) const;
    friend bool operator<(const Glyph& a, const Glyph& b) {
        const Order o = order(a, b);
        return o == Order::Prefix || o == Order::Less;
    }
    friend bool operator==(const Glyph& a, const Glyph& b) { return a.code_ == b.code_; }

  private:
    friend class GlyphBuilder;
    std::string code_;
};

// Reads the stretches of a glyph in order, of either form: '1' first, then alternating.
class Stretches {
  public:
    explicit Stretches(const Glyph& glyph)
        : begin_(reinterpret_cast<const std::uint8_t*>(glyph.code().data())),
          at_(begin_),
          end_(at_ + glyph.code().size()) {
        if (end_ - at_ >= 2 && at_[0] == BITS_MARK[0] && at_[1] == BITS_MARK[1]) start_bits();
    }

    // Moves to the next stretch; false after the last.
    bool next() {
        if (bits_ != nullptr) return next_of_bits();
        if (at_ == end_) return false;
        // Mostly a length of one byte.
        if (*at_ < 0x80) {
            left = *at_++;
        } else {
            left = long_length();
        }
        zeros = started_ && !zeros;
        started_ = true;
        return true;
    }
    // Moves past stretches with nothing left to compare; false when none has any.
    bool more() {
        while (left == 0 && next()) {
        }
        return left != 0;
    }
    // Passes over the next count characters, or all that are left.
    void skip(std::uint64_t count);
    // For a code of the stretches form: goes on from its byte `offset` as the stretch numbered
    // `read` (from 0).
    void resume(std::size_t offset, std::size_t read);
    // Whether the glyph is held in the bits form.
    bool in_bits() const { return bits_ != nullptr; }

    std::uint64_t left = 0;  // characters of the current stretch still to compare
    bool zeros = false;      // the current stretch is of '0'

  private:
    void start_bits();
    std::uint64_t long_length();
    bool next_of_bits();

    const std::uint8_t* begin_;
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    bool started_ = false;
    // The bits form: the text's bits, its length and the next character's place.
    const std::uint8_t* bits_ = nullptr;
    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
};

// Compares with a glyph a text given by its ink, as GlyphBuilder takes it, without building
// the text's glyph: the order is known at the first character that differs.
class InkOrder {
  public:
    explicit InkOrder(const Glyph& other) : other_(other) {}

    // Marks text[position .. position + count) as '0'; position is past all earlier ink. False
    // once the order is decided: no later ink can change it.
    bool ink(std::int64_t position, std::int64_t count);
    // Where the text of `length` characters stands against the glyph.
    Glyph::Order decide(std::int64_t length);

  private:
    // Compares the next count characters, all '0' or all '1'; false once decided.
    bool take(bool zeros, std::uint64_t count);

    Stretches other_;
    std::int64_t end_ = 0;                      // the text so far ends here
    Glyph::Order order_ = Glyph::Order::Equal;  // Equal while undecided
};

// Builds the glyph of a text of a length given first from its ink, given in increasing
// positions. It writes the stretches form until that outgrows the bits form, and the bits form
// from then on: it never holds much more than the smaller of the two.
class GlyphBuilder {
  public:
    // Starts the glyph of a text of `length` characters, '1' where no ink is marked.
    void start(std::int64_t length);
    // Marks text[position .. position + count) as '0'; position is past all earlier ink and
    // position + count is at most the length.
    void ink(std::int64_t position, std::int64_t count);
    // The glyph. Starts over.
    Glyph build();

    // The glyph whose text is the first `length` bits of words, set for '0' (bit i of the text
    // in bit i % 64 of words[i / 64]; the bits past length clear): the text of a component
    // painted into its box a bit a pixel.
    static Glyph from_bits(const std::uint64_t* words, std::int64_t length);

  private:
    // from_bits's glyph where the bits form is the one: its bits copied from words.
    static Glyph in_bits_form(const std::uint64_t* words, std::int64_t length);
    void append(std::int64_t length);
    // Rewrites what was marked so far in the bits form, once the stretches form has outgrown it.
    void switch_to_bits();
    // The bits form's bits in code_.
    std::uint8_t* bits();
    void set_bits(std::int64_t position, std::int64_t count);

    std::string code_;
    std::int64_t length_ = 0;
    std::int64_t end_ = 0;       // the text so far ends here
    std::int64_t zeros_ = 0;     // length of the '0' stretch still open at end_
    std::size_t bits_size_ = 0;  // the length of the bits form of this text
    bool bits_ = false;          // code_ holds the bits form
};

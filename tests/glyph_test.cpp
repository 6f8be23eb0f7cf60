// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The compact glyph against its text: order, length, round trips and the written line.
#include "glyph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

int glyph_sign(const Glyph& a, const Glyph& b) {
    return a < b ? -1 : a == b ? 0 : 1;
}

// A text of stretches of random length, up to `longest` characters each.
std::string random_text(std::mt19937& random, int stretches, int longest) {
    std::string text;
    char c = random() % 2 ? '0' : '1';
    for (int i = 0; i < stretches; ++i) {
        text.append(1 + random() % longest, c);
        c = c == '0' ? '1' : '0';
    }
    return text;
}

// The same or a near text: a prefix, an extension, one character flipped (first, last or
// anywhere), or an unrelated one.
std::string relative_of(std::mt19937& random, const std::string& text) {
    std::string other = text;
    switch (random() % 6) {
        case 0:
            break;
        case 1:
            other.resize(random() % text.size());
            break;
        case 2:
            other.append(1 + random() % 3000, random() % 2 ? '0' : '1');
            break;
        case 3:
            other.front() = other.front() == '0' ? '1' : '0';
            break;
        case 4:
            other.back() = other.back() == '0' ? '1' : '0';
            break;
        default: {
            const std::size_t at = random() % other.size();
            other[at] = other[at] == '0' ? '1' : '0';
            break;
        }
    }
    return other;
}

// Two texts for round: long, short or tiny stretches by turns, the second mostly a near
// relative of the first.
// Texts of many tiny stretches take the bits form, the others the stretches form: pairs of
// either and of both.
std::pair<std::string, std::string> text_pair(std::mt19937& random, int round) {
    const int longest = round % 4 == 0 ? 5000 : round % 4 == 1 ? 70 : 3;
    const int stretches = round % 4 == 3 ? 400 : 12;
    std::string a = random_text(random, 1 + random() % stretches, longest);
    std::string b = random() % 4 == 0 ? random_text(random, 1 + random() % stretches, longest)
                                      : relative_of(random, a);
    return {std::move(a), std::move(b)};
}

TEST(Glyph, OrdersAsItsTextOnGeneratedPairs) {
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        const auto [a, b] = text_pair(random, round);
        const Glyph ga = Glyph::from_text(a);
        const Glyph gb = Glyph::from_text(b);
        ASSERT_EQ(glyph_sign(ga, gb), sign(a.compare(b))) << a << " vs " << b;
        ASSERT_EQ(glyph_sign(gb, ga), sign(b.compare(a)));
        const bool prefix = a.size() < b.size() && b.compare(0, a.size(), a) == 0;
        ASSERT_EQ(order(ga, gb) == Glyph::Order::Prefix, prefix);
        ASSERT_EQ(order(gb, ga) == Glyph::Order::Extends, prefix);
    }
}

Glyph::Order text_order(const std::string& a, const std::string& b) {
    const bool prefix = a.size() < b.size() && b.compare(0, a.size(), a) == 0;
    const bool extends = b.size() < a.size() && a.compare(0, b.size(), b) == 0;
    const int c = sign(a.compare(b));
    return prefix    ? Glyph::Order::Prefix
           : extends ? Glyph::Order::Extends
           : c < 0   ? Glyph::Order::Less
           : c == 0  ? Glyph::Order::Equal
                     : Glyph::Order::Greater;
}

// Long texts of tiny stretches, in the bits form, that share thousands of characters: the
// blocks passed over at once, then the word where they differ; and from any character on,
// where the words no longer start on a byte, against either form.
TEST(Glyph, OrdersFromAnyCharacterAndMeasuresTheSharedStart) {
    std::mt19937 random(17);
    for (int round = 0; round < 4000; ++round) {
        const bool long_texts = round % 2 == 0;
        std::string a = long_texts ? random_text(random, 2000 + random() % 6000, 3)
                                   : text_pair(random, round).first;
        std::string b = relative_of(random, a);
        if (random() % 3 == 0) b = random_text(random, 1 + random() % 50, 1 + random() % 4000);
        const Glyph ga = Glyph::from_text(a);
        const Glyph gb = Glyph::from_text(b);
        ASSERT_EQ(order(ga, gb), text_order(a, b)) << a.size() << " vs " << b.size();
        std::size_t shared = 0;
        while (shared < a.size() && shared < b.size() && a[shared] == b[shared]) ++shared;
        ASSERT_EQ(common_prefix(ga, gb), static_cast<std::int64_t>(shared));
        const std::size_t from = random() % (a.size() + 2);
        const std::string rest = from < a.size() ? a.substr(from) : std::string();
        const Glyph tail = Glyph::from_text(b.substr(0, std::min(b.size(), random() % 200)));
        ASSERT_EQ(order_from(ga, static_cast<std::int64_t>(from), gb), text_order(rest, b));
        ASSERT_EQ(order_from(ga, static_cast<std::int64_t>(from), tail),
                  text_order(rest, tail.text()));
        // Read on after two skips, the second from inside a stretch.
        const std::size_t first_skip = random() % (from + 1);
        Stretches reading(ga);
        reading.skip(first_skip);
        reading.more();
        reading.skip(from - first_skip);
        std::string read_on;
        while (reading.more()) {
            read_on.append(reading.left, reading.zeros ? '0' : '1');
            reading.left = 0;
        }
        ASSERT_EQ(read_on, rest);
        const std::size_t count = random() % (a.size() + 100);
        const Glyph part =
            ga.part(static_cast<std::int64_t>(from), static_cast<std::int64_t>(count));
        ASSERT_EQ(part, Glyph::from_text(rest.substr(0, std::min(count, rest.size()))));
    }
}

// The ink of a text as GlyphBuilder and InkOrder take it, a '0' stretch now and then given in
// two touching pieces.
std::vector<std::pair<std::int64_t, std::int64_t>> ink_of(std::mt19937& random,
                                                          const std::string& text) {
    std::vector<std::pair<std::int64_t, std::int64_t>> ink;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '0') {
            ++i;
            continue;
        }
        const std::size_t end =
            text.find('1', i) == std::string::npos ? text.size() : text.find('1', i);
        const auto split = static_cast<std::int64_t>(i + random() % (end - i + 1));
        const auto start = static_cast<std::int64_t>(i);
        ink.push_back({start, split - start});
        ink.push_back({split, static_cast<std::int64_t>(end) - split});
        i = end;
    }
    return ink;
}

TEST(InkOrder, AgreesWithTheOrderOfBuiltGlyphs) {
    std::mt19937 random(15);
    for (int round = 0; round < 20000; ++round) {
        const auto [a, b] = text_pair(random, round);
        const Glyph gb = Glyph::from_text(b);
        InkOrder ink_order(gb);
        bool open = true;
        for (const auto& [position, count] : ink_of(random, a)) {
            const bool more = ink_order.ink(position, count);
            ASSERT_TRUE(open || !more) << "ink after the order was decided";
            open = more;
        }
        ASSERT_EQ(ink_order.decide(static_cast<std::int64_t>(a.size())),
                  order(Glyph::from_text(a), gb))
            << a << " vs " << b;
    }
}

TEST(Glyph, OrderEdgeCases) {
    struct Case {
        const char* a;
        const char* b;
        Glyph::Order order;
    };
    const Case cases[] = {
        {"0", "00", Glyph::Order::Prefix},     {"00", "01", Glyph::Order::Less},
        {"01", "1", Glyph::Order::Less},       {"1", "10", Glyph::Order::Prefix},
        {"0110", "0110", Glyph::Order::Equal}, {"1", "0", Glyph::Order::Greater},
        {"000", "00", Glyph::Order::Extends},  {"", "0", Glyph::Order::Prefix},
        {"", "", Glyph::Order::Equal},         {"0111", "0110", Glyph::Order::Greater},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(order(Glyph::from_text(c.a), Glyph::from_text(c.b)), c.order)
            << c.a << " vs " << c.b;
    }
    // Stretches of 200 and 328 characters: lengths of two bytes that differ in the second
    // alone, so the comparison must go back to where the length begins.
    const auto dots_apart = [](std::size_t gap) {
        std::string text(gap + 2, '1');
        text.front() = '0';
        text.back() = '0';
        return text;
    };
    EXPECT_EQ(order(Glyph::from_text(dots_apart(200)), Glyph::from_text(dots_apart(328))),
              Glyph::Order::Less);
    EXPECT_EQ(order(Glyph::from_text(dots_apart(328)), Glyph::from_text(dots_apart(200))),
              Glyph::Order::Greater);
}

TEST(Glyph, RoundTripsAndMeasures) {
    std::mt19937 random(12);
    for (const std::string& text :
         {std::string("0"), std::string("1110"), std::string(200000, '0'),
          std::string(3, '1') + std::string(128, '0') + "1", random_text(random, 500, 300)}) {
        const Glyph glyph = Glyph::from_text(text);
        EXPECT_EQ(glyph.text(), text);
        EXPECT_EQ(glyph.length(), static_cast<std::int64_t>(text.size()));
        EXPECT_EQ(Glyph::from_code(glyph.code()), glyph);
    }
    // A solid box of a million pixels is two stretches, a few bytes: nothing on the heap.
    const Glyph solid = Glyph::from_text(std::string(1000000, '0'));
    EXPECT_LE(solid.code().size(), 4u);
    EXPECT_EQ(solid.held_bytes(), sizeof(Glyph));
}

// The bytes of each form of a text, worked out plainly: LEB128 lengths of its stretches ('1'
// first, maybe empty), or two marker bytes, the length and a bit a character.
std::size_t leb128_size(std::size_t n) {
    std::size_t size = 1;
    for (; n >= 128; n /= 128) ++size;
    return size;
}

std::size_t stretches_size(const std::string& text) {
    std::size_t size = 0;
    char kind = '1';
    for (std::size_t i = 0; i < text.size() || kind == '1';) {
        std::size_t end = i;
        while (end < text.size() && text[end] == kind) ++end;
        size += leb128_size(end - i);
        kind = kind == '0' ? '1' : '0';
        i = end;
        if (i == text.size()) break;
    }
    return text.empty() ? 0 : size;
}

std::size_t bits_size(const std::string& text) {
    return 2 + leb128_size(text.size()) + (text.size() + 7) / 8;
}

// Every way of building a text gives one code, in the smaller form (the stretches unless the
// bits save more than 16 bytes), which reads back as the text.
TEST(GlyphBuilder, TakesTheSmallerFormAndOneCodePerText) {
    std::mt19937 random(16);
    std::vector<std::string> texts = {"",
                                      "0",
                                      "1",
                                      "01",
                                      std::string(200000, '0'),
                                      std::string(3, '1') + std::string(128, '0') + "1"};
    for (int i = 0; i < 300; ++i) {
        texts.push_back(random_text(random, 1 + random() % 300, 1 + random() % (i % 2 ? 3 : 40)));
    }
    // 22 characters by turns: 22 bytes of stretches, 6 of bits, so the stretches; 23, the bits.
    // Ending in '0' and beginning with it (an empty first stretch): 21 characters, 22 bytes.
    std::string alternate;
    for (int i = 0; i < 23; ++i) alternate += i % 2 ? '0' : '1';
    const std::string even = alternate.substr(0, 22);
    const std::string ink_ends = alternate.substr(1, 21);
    texts.insert(texts.end(), {even, alternate, ink_ends});
    // A long first stretch, which takes two bytes, then characters by turns: at some count
    // the stretches alone are no more than the bits form and 16 bytes, their bytes more.
    for (std::size_t turns = 30; turns < 80; ++turns) {
        texts.push_back(std::string(200, '1') + alternate.substr(1) + alternate.substr(1) +
                        alternate.substr(1) + alternate.substr(1));
        texts.back().resize(200 + turns);
    }
    // A checkerboard row of 20000: 20000 stretches or 2503 bytes.
    std::string alternating;
    for (int i = 0; i < 20000; ++i) alternating += i % 2 ? '1' : '0';
    texts.push_back(alternating);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size() < 100 ? text : std::to_string(text.size()) + " characters");
        const Glyph glyph = Glyph::from_text(text);
        const std::size_t stretches = stretches_size(text);
        const std::size_t bits = bits_size(text);
        EXPECT_EQ(glyph.code().size(), stretches > bits + 16 ? bits : stretches);
        EXPECT_EQ(glyph.text(), text);
        EXPECT_EQ(glyph.length(), static_cast<std::int64_t>(text.size()));

        // From its ink in touching pieces, and from its bits.
        GlyphBuilder builder;
        builder.start(static_cast<std::int64_t>(text.size()));
        for (const auto& [position, count] : ink_of(random, text)) builder.ink(position, count);
        EXPECT_EQ(builder.build(), glyph);
        std::vector<std::uint64_t> words((text.size() + 63) / 64);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '0') words[i / 64] |= std::uint64_t{1} << (i % 64);
        }
        EXPECT_EQ(GlyphBuilder::from_bits(words.data(), static_cast<std::int64_t>(text.size())),
                  glyph);
    }
    EXPECT_EQ(Glyph::from_text(alternating).code().size(), 2u + 3u + 2500u);
    EXPECT_EQ(Glyph::from_text(even).code().size(), 22u);
    EXPECT_EQ(Glyph::from_text(alternate).code().size(), 6u);
    EXPECT_EQ(Glyph::from_text(ink_ends).code().size(), 22u);
}

TEST(GlyphBuilder, JoinsTouchingInkAndPadsTheEnd) {
    GlyphBuilder builder;
    builder.start(8);
    builder.ink(0, 1);
    builder.ink(1, 2);  // touches the pixel before: one stretch
    builder.ink(5, 1);
    EXPECT_EQ(builder.build().text(), "00011011");
    builder.start(3);
    EXPECT_EQ(builder.build().text(), "111");  // build starts over
}

TEST(Glyph, WritesTheLineInPieces) {
    std::mt19937 random(13);
    const std::string text = random_text(random, 3000, 200);  // far beyond one piece
    ASSERT_GT(text.size(), 200000u);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Glyph::from_text(text).write_line(file));
    std::rewind(file);
    std::string written(text.size() + 2, '\0');
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    EXPECT_EQ(written, text + "\n");

    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(Glyph::from_text(text).write_line(full));
    std::fclose(full);
}

}  // namespace

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs and names as the bytes glyphrank-mpi's processes exchange, and back, without MPI.
#include "mpi/packing.h"

#include <gtest/gtest.h>

#include "support.h"

namespace {

TEST(Packing, GlyphsAndNamesRoundTripAndCutBytesFail) {
    const std::vector<std::string> texts = {"0", "", "0110", std::string(100000, '0') + "1"};
    std::vector<Glyph> back;
    ASSERT_TRUE(unpack_glyphs(pack_glyphs(test::glyphs(texts)), back));
    EXPECT_EQ(test::texts(back), texts);
    std::vector<Glyph> none;
    ASSERT_TRUE(unpack_glyphs(pack_glyphs({}), none));
    EXPECT_TRUE(none.empty());
    std::string cut = pack_glyphs(test::glyphs(texts));
    cut.pop_back();
    std::vector<Glyph> partial;
    EXPECT_FALSE(unpack_glyphs(cut, partial));

    const std::vector<std::string> names = {"a.pgm", "", std::string(5000, 'n')};
    std::vector<std::string> names_back;
    ASSERT_TRUE(unpack_names(pack_names(names), names_back));
    EXPECT_EQ(names_back, names);
    std::string long_count = pack_names(names);
    long_count[0] = 9;  // more names than the bytes hold
    std::vector<std::string> fewer;
    EXPECT_FALSE(unpack_names(long_count, fewer));
    // Bytes past the last item are no bytes the packing made.
    std::vector<std::string> longer;
    EXPECT_FALSE(unpack_names(pack_names(names) + "x", longer));
    std::vector<Glyph> more;
    EXPECT_FALSE(unpack_glyphs(pack_glyphs(test::glyphs(texts)) + '\0', more));
}

// The selection's samples and splitters: keys with whether they are cut, and which splitters
// there are.
TEST(Packing, SamplesAndSplittersRoundTrip) {
    const std::vector<Key> keys = {{Glyph::from_text("0110"), true}, {Glyph::from_text(""), false}};
    std::uint64_t share = 0;
    std::vector<Key> back;
    ASSERT_TRUE(unpack_sample(pack_sample(12345, keys), share, back));
    EXPECT_EQ(share, 12345u);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0] == keys[0] && back[1] == keys[1]);
    for (const bool low : {false, true}) {
        for (const bool high : {false, true}) {
            Splitters splitters;
            splitters.has_low = low;
            splitters.has_high = high;
            splitters.low = keys[0];
            splitters.high = keys[1];
            Splitters read;
            ASSERT_TRUE(unpack_splitters(pack_splitters(splitters), read));
            EXPECT_EQ(read.has_low, low);
            EXPECT_EQ(read.has_high, high);
            if (low) {
                EXPECT_TRUE(read.low == keys[0]);
            }
            if (high) {
                EXPECT_TRUE(read.high == keys[1]);
            }
            Splitters bad;
            std::string bytes = pack_splitters(splitters);
            bytes[0] = 4;  // no such splitters
            EXPECT_FALSE(unpack_splitters(bytes, bad));
        }
    }
}

}  // namespace

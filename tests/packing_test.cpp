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
}

}  // namespace

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The array in memory pages of its own that holds the ink bits and the labeling's records.
#include "page_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace {

TEST(PageArray, GrowsKeepingWhatItHoldsAndFillsOnlyWhatIsNew) {
    PageArray<std::int32_t> array;
    for (std::int32_t i = 0; i < 3000000; ++i) {  // through many remaps, a page at first
        if (array.size() == array.capacity()) array.reserve(array.capacity() / 2 * 3 + 1024);
        array.resize(array.size() + 1);
        array[array.size() - 1] = i;
    }
    for (std::int32_t i = 0; i < 3000000; i += 999) ASSERT_EQ(array[i], i);
    array.resize(2, -7);  // shrinking keeps the first two
    array.resize(5, -7);
    EXPECT_EQ(std::vector<std::int32_t>(array.begin(), array.end()),
              (std::vector<std::int32_t>{0, 1, -7, -7, -7}));
    const std::size_t capacity = array.capacity();
    array.clear();
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.capacity(), capacity);

    PageArray<std::int32_t> moved(std::move(array));
    EXPECT_EQ(moved.capacity(), capacity);
    EXPECT_EQ(array.capacity(), 0u);  // NOLINT(bugprone-use-after-move): it is left empty
    EXPECT_THROW(moved.reserve(SIZE_MAX / 2), std::bad_alloc);
    EXPECT_EQ(moved.capacity(), capacity);  // a failed reserve leaves it as it was
}

}  // namespace

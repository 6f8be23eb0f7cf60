// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// select and the ranking step that ends every image.
#include "select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "adversary.h"
#include "glyphrank_limits.h"
#include "support.h"

namespace {

using List = std::vector<std::string>;

// select and keep_smallest on glyphs written as texts.
std::string select(List& list, std::ptrdiff_t left, std::ptrdiff_t right, std::ptrdiff_t k) {
    std::vector<Glyph> glyphs = test::glyphs(list);
    // The tests hold the returned glyph to be the one that ends at position k, in a subrange as
    // well as in a whole list.
    const Glyph at_left = ::select(glyphs, left, right, k);
    // Writes the reordering back, so a test can check where every entry went as well as the
    // returned text.
    list = test::texts(glyphs);
    return at_left.text();
}

void keep_smallest(List& list, std::int32_t k) {
    std::vector<Glyph> glyphs = test::glyphs(list);
    ::keep_smallest(glyphs, k);
    // The list takes over the new length too, which is how the tests see the cut.
    list = test::texts(glyphs);
}

// What select promises for position k of list[left..right], checked against a full sort.
void expect_selected(const List& before, const List& after, std::ptrdiff_t left,
                     std::ptrdiff_t right, std::ptrdiff_t k) {
    // A failed ASSERT returns from this helper only, not from the test that called it. The
    // indexing below relies on equal sizes.
    ASSERT_EQ(before.size(), after.size());
    // right is inclusive, hence the + 1. k counts from the start of the whole list, so its rank
    // within the range is k - left: with left 1 and k 2, the expected glyph is sorted_range[1].
    List sorted_range(before.begin() + left, before.begin() + right + 1);
    std::sort(sorted_range.begin(), sorted_range.end());
    List range_after(after.begin() + left, after.begin() + right + 1);
    // Comparing sorted copies shows that the range was only permuted: an entry lost, invented or
    // duplicated would make them differ.
    List resorted = range_after;
    std::sort(resorted.begin(), resorted.end());
    EXPECT_EQ(resorted, sorted_range) << "the range must keep its entries";
    for (std::ptrdiff_t i = 0; i < left; ++i) EXPECT_EQ(after[i], before[i]);
    for (std::ptrdiff_t i = right + 1; i < std::ssize(before); ++i) EXPECT_EQ(after[i], before[i]);
    const std::string& at_k = after[k];
    EXPECT_EQ(at_k, sorted_range[k - left]);
    // Only a partition around k is required. The order within either side is left open, and glyphs
    // equal to the one at k may stand on both sides.
    for (std::ptrdiff_t i = left; i < k; ++i) EXPECT_LE(after[i], at_k);
    for (std::ptrdiff_t i = k + 1; i <= right; ++i) EXPECT_GE(after[i], at_k);
}

// One list with the zero-based position k and the glyph expected there. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct SelectCase {
    const char* name;
    List list;
    std::ptrdiff_t k;
    std::string at_k;
};

class Select : public testing::TestWithParam<SelectCase> {};

TEST_P(Select, PutsTheRankAtK) {
    const SelectCase& c = GetParam();
    // Works on a copy, because the parameter is const and its original order is needed below as
    // the "before" list.
    List list = c.list;
    const auto right = std::ssize(list) - 1;
    EXPECT_EQ(select(list, 0, right, c.k), c.at_k);
    EXPECT_EQ(list[c.k], c.at_k);
    expect_selected(c.list, list, 0, right, c.k);
}

// Expected glyphs follow byte order, where a prefix sorts before its extensions. For byte_order
// the sorted list is 0, 00, 01, 1, 10, so k = 2 gives 01.
INSTANTIATE_TEST_SUITE_P(
    Lists, Select,
    testing::Values(SelectCase{"prefix_is_smaller", {"1", "0", "01"}, 0, "0"},
                    SelectCase{"equal_smallest", {"10", "0", "0", "1"}, 1, "0"},
                    SelectCase{"one_entry", {"1"}, 0, "1"},
                    SelectCase{"two_out_of_order", {"1", "0"}, 0, "0"},
                    SelectCase{"two_out_of_order_k1", {"1", "0"}, 1, "1"},
                    SelectCase{"byte_order", {"10", "1", "01", "00", "0"}, 2, "01"},
                    SelectCase{"all_equal", {"01", "01", "01", "01", "01", "01"}, 4, "01"},
                    SelectCase{"last_rank", {"0", "111", "1", "00", "011"}, 4, "111"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectRanges, SubrangeLeavesTheRestAlone) {
    const List before{"1111", "1", "0", "11", "01", "1110"};
    List list = before;
    // Positions 1 to 4 hold 1, 0, 11, 01, which sort to 0, 01, 1, 11. Position 2 is the second of
    // them, 01.
    EXPECT_EQ(select(list, 1, 4, 2), "01");
    expect_selected(before, list, 1, 4, 2);
}

TEST(SelectRanges, EmptyRangeReturnsEmpty) {
    List list;
    // With right one below left there is no entry at k, so expect_selected, which reads after[k],
    // cannot be used here.
    EXPECT_EQ(select(list, 0, -1, 0), "");
}

// Random lists over a small alphabet (many equal glyphs), plus the orders that stress a
// median-of-three pivot: sorted, reversed, organ pipe, all equal.
TEST(SelectRanges, AgreesWithAFullSortOnGeneratedLists) {
    // The fixed seed makes the lists repeat from run to run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(20261222);
    for (int round = 0; round < 2000; ++round) {
        const int n = 1 + static_cast<int>(random() % 60);
        List list(static_cast<size_t>(n));
        const int alphabet = 1 + static_cast<int>(random() % 5);
        for (std::string& glyph : list) {
            glyph = std::string(1 + random() % 3, '0');
            // The second modulo folds the alphabet onto 0 and 1 and only shifts their odds: size 1
            // gives all zeros, size 3 gives zeros two times in three.
            for (char& c : glyph) c = static_cast<char>('0' + random() % alphabet % 2);
            glyph.push_back(static_cast<char>('0' + random() % alphabet % 2));
        }
        switch (round % 5) {
            case 1:
                std::sort(list.begin(), list.end());
                break;
            case 2:
                std::sort(list.rbegin(), list.rend());
                break;
            case 3:
                std::sort(list.begin(), list.end());
                // Reversing the upper half makes the list rise and then fall: 1 2 3 4 5 6 becomes
                // 1 2 3 6 5 4.
                std::reverse(list.begin() + n / 2, list.end());
                break;
            case 4:
                std::fill(list.begin(), list.end(), list.front());
                break;
            default:
                break;
        }
        const List before = list;
        const std::ptrdiff_t k = random() % n;
        select(list, 0, n - 1, k);
        expect_selected(before, list, 0, n - 1, k);
        // Failures inside expect_selected do not end this loop, so it stops here at the first bad
        // round and names it.
        if (HasFailure()) FAIL() << "round " << round;
    }
}

// ---------------------------------------------------------------------------------------------
// Ranking step

TEST(KeepSmallest, CutsToKPlusOneWithTheRankLast) {
    List list{"1", "0", "01"};
    keep_smallest(list, 0);
    EXPECT_EQ(list, (List{"0"}));

    list = {"10", "0", "0", "1"};
    keep_smallest(list, 1);
    EXPECT_EQ(list, (List{"0", "0"}));

    list = {"111", "0", "1", "00", "10", "011"};
    keep_smallest(list, 2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], "011");
    // Only the last place is settled by the cut; the entries before it may come in any order, so
    // they are sorted before comparing.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (List{"0", "00", "011"}));
}

TEST(KeepSmallest, ShortListsAreNotCut) {
    // INT_MAX - 1 is the largest k for which k + 1 still fits in 32 bits.
    for (const std::int32_t k : {2, 3, INT_MAX - 1}) {
        List list{"1", "0", "01"};
        keep_smallest(list, k);
        EXPECT_EQ(list.size(), 3u) << k;
    }
    List exact{"1", "0", "01"};
    keep_smallest(exact, 2);  // k + 1 == n: ranked, nothing to cut
    EXPECT_EQ(exact[2], "1");
}

TEST(KeepSmallest, EmptyListStaysEmpty) {
    List list;
    keep_smallest(list, 0);
    EXPECT_TRUE(list.empty());
}

// Feeding glyphs in batches and cutting after each, as the run does image by image, must end
// with the same glyph at k as one sort of everything.
TEST(KeepSmallest, BatchesAgreeWithOneSort) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const std::int32_t k = static_cast<std::int32_t>(random() % 12);
        List kept;
        List everything;
        const int batches = 1 + static_cast<int>(random() % 6);
        for (int b = 0; b < batches; ++b) {
            const int count = static_cast<int>(random() % 8);
            for (int i = 0; i < count; ++i) {
                std::string glyph(1 + random() % 4, '1');
                for (char& c : glyph) c = random() % 2 ? '0' : '1';
                kept.push_back(glyph);
                everything.push_back(glyph);
            }
            // Cutting early loses nothing: a dropped glyph already has k + 1 others no larger than
            // itself, and later batches can only push its rank further up.
            keep_smallest(kept, k);
            ASSERT_LE(kept.size(), static_cast<size_t>(k) + 1);
        }
        std::sort(everything.begin(), everything.end());
        if (everything.size() > static_cast<size_t>(k)) {
            ASSERT_EQ(kept.size(), static_cast<size_t>(k) + 1);
            EXPECT_EQ(kept[k], everything[k]) << "round " << round;
        } else {
            // With at most k glyphs in total no batch ever reached the cut, so all of them must
            // still be there.
            EXPECT_EQ(kept.size(), everything.size());
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// An order built against the median-of-three pivot

namespace killer {

// Takes the values by copy, since select_range reorders them and each measurement must start from
// the same order.
long long comparisons(std::vector<int> values, std::ptrdiff_t k, int pass_budget) {
    long long count = 0;
    const auto n = std::ssize(values);
    select_range(
        values, 0, n - 1, k,
        [&](int a, int b) {
            ++count;
            return a < b;
        },
        pass_budget);
    return count;
}

}  // namespace killer

TEST(SelectAdversary, FallbackKeepsAResistantOrderNearNLogN) {
    const int n = 20000;
    const std::ptrdiff_t k = n / 2;
    const std::vector<int> order = order_against_median_of_three(n, k);

    // The order really defeats the plain passes: about n * n / 4 comparisons...
    const long long plain = killer::comparisons(order, k, INT_MAX);
    // For n = 20000 this asks for more than 50,000,000 comparisons, half of the estimate above.
    EXPECT_GT(plain, 1LL * n * n / 8);
    // ...while the pass budget bounds them by a small multiple of n log2 n.
    const long long bounded = killer::comparisons(order, k, limits::select_pass_budget(n));
    // 15 is log2(20000), about 14.3, rounded up, which makes the limit 12,000,000. That lies well
    // below the 50,000,000 demanded above, so both checks can pass only if the budget takes
    // effect.
    EXPECT_LT(bounded, 40LL * n * 15);

    // And select on glyphs in that order still puts the right one at k.
    std::vector<std::string> glyphs;
    for (const int v : order) {
        // Sixteen binary digits with leading zeros make byte order agree with numeric order for
        // values up to 65535: 5 becomes 0000000000000101. Without the padding, 10 would sort
        // before 11 but also before 2's successor in length, and the order would no longer resist
        // the pivot.
        std::string glyph(16, '0');
        for (int bit = 0; bit < 16; ++bit) glyph[15 - bit] = (v >> bit & 1) ? '1' : '0';
        glyphs.push_back(glyph);
    }
    const std::vector<std::string> before = glyphs;
    select(glyphs, 0, n - 1, k);
    expect_selected(before, glyphs, 0, n - 1, k);
}

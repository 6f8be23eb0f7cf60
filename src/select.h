// Rank selection over the candidate list.
//
// Glyphs are ordered by unsigned byte comparison, the order of strcmp: "0" < "00" < "01" < "1".
// The run keeps only the glyphs that can still be the answer: after each image the list is
// arranged so that position k holds the glyph of rank k + 1, then cut back to positions 0..k.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Rearranges list[left..right] (inclusive) so that position k holds what a full sort of the
// range would put there, nothing before it is greater and nothing after it is smaller.
// Median-of-three quickselect; a pass budget of a few times log2 of the range hands a range that
// resists it to std::nth_element, so the cost stays O(n log n) at worst. Returns a copy of
// list[left] when it stops (list[k] whenever left <= k <= right held), or "" for an empty range.
std::string select(std::vector<std::string>& list, std::ptrdiff_t left, std::ptrdiff_t right,
                   std::ptrdiff_t k);

// The ranking step that ends every image: keeps the k + 1 smallest glyphs, the one of rank
// k + 1 at position k. A list that cannot reach position k yet is left whole; a negative k
// (no rank to find) empties it.
void keep_smallest(std::vector<std::string>& candidates, std::int32_t k);

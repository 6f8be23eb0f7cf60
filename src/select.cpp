#include "select.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

bool greater(const std::string& a, const std::string& b) {
    return a.compare(b) > 0;
}
bool less(const std::string& a, const std::string& b) {
    return a.compare(b) < 0;
}

}  // namespace

std::string select(std::vector<std::string>& list, std::ptrdiff_t left, std::ptrdiff_t right,
                   std::ptrdiff_t k) {
    if (left > right) return {};

    // A well-behaved pivot shrinks the range geometrically; an input built against
    // median-of-three shrinks it by one per pass. Past this budget the range is finished by a
    // selection with a guaranteed bound, which puts the same glyph at position k.
    const auto span = static_cast<std::size_t>(right - left + 1);
    int passes_left = 2 * static_cast<int>(std::bit_width(span)) + 4;

    while (left < right) {
        if (passes_left-- == 0) {
            if (left <= k && k <= right) {
                const auto first = list.begin();
                std::nth_element(first + left, first + k, first + right + 1, less);
                left = k;
            }
            break;
        }

        const std::ptrdiff_t mid = left + (right - left) / 2;
        if (greater(list[left], list[mid])) std::swap(list[left], list[mid]);
        if (greater(list[left], list[right])) std::swap(list[left], list[right]);
        if (greater(list[mid], list[right])) std::swap(list[mid], list[right]);

        std::swap(list[mid], list[right - 1]);
        // A copy: the partition below may move the entry that holds the pivot.
        const std::string pivot = list[right - 1];

        std::ptrdiff_t i = left;
        std::ptrdiff_t j = right - 1;
        if (left + 1 < right) {
            // Entry left is not greater than the pivot and the pivot sits at right - 1, so
            // both scans stop inside the range. Equal entries stop both scans.
            for (;;) {
                do ++i;
                while (less(list[i], pivot));
                do --j;
                while (greater(list[j], pivot));
                std::swap(list[i], list[j]);
                if (i >= j) break;
            }
            std::swap(list[i], list[j]);
            std::swap(list[i], list[right - 1]);
        }

        if (i < k) {
            left = i + 1;
        } else {
            right = i;
        }
    }
    return list[left];
}

void keep_smallest(std::vector<std::string>& candidates, std::int32_t k) {
    if (k < 0) {
        candidates.clear();
        return;
    }
    const auto position = static_cast<std::size_t>(k);
    const std::size_t n = candidates.size();
    // Position k cannot be reached yet, so nothing can be ranked or cut: keep every glyph.
    if (position >= n) return;
    select(candidates, 0, static_cast<std::ptrdiff_t>(n) - 1, k);
    candidates.resize(position + 1);
}

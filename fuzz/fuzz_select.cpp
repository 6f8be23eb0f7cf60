// Arbitrary lists of glyphs through the ranking step: the first byte chooses k, the rest is
// split at every byte '|' into entries. Checks the kept entries against a full sort.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "select.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::int32_t k = data[0] % 64;
    std::vector<std::string> list(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == '|') {
            list.emplace_back();
        } else {
            list.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<std::string> sorted = list;
    std::sort(sorted.begin(), sorted.end());

    keep_smallest(list, k);
    if (sorted.size() <= static_cast<std::size_t>(k)) {
        if (list.size() != sorted.size()) std::abort();
        return 0;
    }
    if (list.size() != static_cast<std::size_t>(k) + 1 || list[k] != sorted[k]) std::abort();
    std::sort(list.begin(), list.end());
    if (!std::equal(list.begin(), list.end(), sorted.begin())) std::abort();
    return 0;
}

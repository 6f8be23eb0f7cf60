#include "select.h"

namespace {

bool glyph_less(const std::string& a, const std::string& b) {
    return a.compare(b) < 0;
}

}  // namespace

std::string select(std::vector<std::string>& list, std::ptrdiff_t left, std::ptrdiff_t right,
                   std::ptrdiff_t k) {
    if (left > right) return {};
    const auto span = static_cast<std::size_t>(right - left + 1);
    return list[select_range(list, left, right, k, glyph_less, select_pass_budget(span))];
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

// Arbitrary bytes as an image file. The first two bytes choose k and the minimum area; the rest
// is the file. Checks what the candidate list must hold after process_image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "image.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

std::int64_t count_ink(const std::string& glyph) {
    std::int64_t zeros = 0;
    for (const char c : glyph) {
        check(c == '0' || c == '1');
        zeros += c == '0';
    }
    return zeros;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int32_t k = data[0] % 16;
    const std::int32_t min_area = static_cast<std::int32_t>(data[1] % 12) - 3;
    std::istringstream file(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));

    ImageColor image(file);
    check(image.size >= 0 && image.size <= std::int64_t{image.width} * image.height);
    std::vector<std::string> candidates;
    image.process_image(candidates, min_area, k);

    check(candidates.size() <= static_cast<std::size_t>(k) + 1);
    for (const std::string& glyph : candidates) check(count_ink(glyph) > min_area);
    if (candidates.size() == static_cast<std::size_t>(k) + 1) {
        for (std::int32_t i = 0; i < k; ++i) check(candidates[i].compare(candidates[k]) <= 0);
    }
    return 0;
}

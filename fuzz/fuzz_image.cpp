// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Arbitrary bytes as the image files of one run. The first two bytes choose k and the minimum
// area; the rest is split at every "|IMG|" into up to eight files. As the drivers do, one image
// object reads them all in turn, then the first once more, into one shortlist. Checks every
// glyph's code against its text's, what the shortlist must hold afterwards and, where every file
// claims at most a megapixel, that the glyph of rank k + 1 is the one the plain model of the
// tests ranks there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image.h"
#include "model.h"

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

std::vector<std::string> split_files(std::string_view bytes) {
    constexpr std::string_view separator = "|IMG|";
    constexpr std::size_t most = 8;
    std::vector<std::string> files;
    for (;;) {
        const std::size_t at = files.size() + 1 < most ? bytes.find(separator) : bytes.npos;
        files.emplace_back(bytes.substr(0, at));
        if (at == bytes.npos) return files;
        bytes.remove_prefix(at + separator.size());
    }
}

// The shortlist as process_image's list, checking each glyph on its way in: its code must be
// the code of its own text, as equal glyphs compare by their codes.
class CheckedCandidates {
  public:
    explicit CheckedCandidates(Shortlist& list) : plain_(list) {}

    bool ranked() const { return plain_.ranked(); }
    const Glyph& bound() const { return plain_.bound(); }
    std::size_t cuts() const { return plain_.cuts(); }
    bool keeps_equal(std::int64_t seed) const { return plain_.keeps_equal(seed); }
    void add(Glyph glyph, const Extent& box, std::int64_t seed) {
        check(glyph.length() == std::int64_t{box.columns()} * box.rows());
        check(Glyph::from_text(glyph.text()).code() == glyph.code());
        plain_.add(std::move(glyph), box, seed);
    }

  private:
    PlainCandidates plain_;
};

// Whether the model, which holds the whole raster a header claims, can take the file.
bool modest_claim(const std::string& file) {
    std::istringstream header(file);
    std::string magic;
    std::getline(header, magic);
    long long width = 0;
    long long height = 0;
    header >> width >> height;
    return width <= 0 || height <= 0 || width <= (1 << 20) / height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int32_t k = data[0] % 16;
    const std::int32_t min_area = static_cast<std::int32_t>(data[1] % 12) - 3;
    std::vector<std::string> files =
        split_files({reinterpret_cast<const char*>(data) + 2, size - 2});
    files.push_back(files.front());

    Shortlist candidates(k);
    CheckedCandidates checked(candidates);
    ImageColor image;
    for (const std::string& file : files) {
        std::istringstream in(file);
        image.read_pgm(in);
        check(image.size() >= 0 && image.size() <= std::int64_t{image.width()} * image.height());
        image.process_image(checked, min_area);
    }
    candidates.settle();

    const auto kept = static_cast<std::size_t>(k) + 1;
    check(candidates.glyphs().size() <= kept);
    std::vector<std::string> texts;
    for (const Glyph& glyph : candidates.glyphs()) texts.push_back(glyph.text());
    for (const std::string& text : texts) check(count_ink(text) > min_area);
    if (texts.size() == kept) {
        for (std::size_t i = 0; i < kept; ++i) check(texts[i].compare(texts[k]) <= 0);
    }

    if (!std::all_of(files.begin(), files.end(), modest_claim)) return 0;
    std::vector<std::string> all;
    for (const std::string& file : files) {
        const std::vector<std::string> glyphs = model::glyphs(model::read_image(file), min_area);
        all.insert(all.end(), glyphs.begin(), glyphs.end());
    }
    std::sort(all.begin(), all.end());
    check(texts.size() == std::min(kept, all.size()));
    if (all.size() >= kept) check(texts[k] == all[k]);
    return 0;
}

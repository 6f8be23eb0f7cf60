// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "model.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <queue>

namespace model {

namespace {

// These are the six characters that isspace accepts in the C locale, spelled out so that the
// locale has no say. The header numbers and the names of the list are both split by this set.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Formatted reading of one decimal int: white space, a sign, at least one digit, and a value
// that fits 32 bits. Returns false on any failure.
bool read_int(const std::string& s, size_t& pos, long long& value) {
    while (pos < s.size() && is_space(s[pos])) ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    const size_t first_digit = pos;
    long long magnitude = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // Digits past 2^40 are consumed but no longer added. The magnitude therefore stays below
        // about 1.1e13, which cannot overflow a long long, yet is far outside 32 bits, so the
        // range check at the end still rejects the number.
        if (magnitude <= (1LL << 40)) magnitude = magnitude * 10 + (s[pos] - '0');
        ++pos;
    }
    // first_digit is taken after the sign, so a lone "+" or "-" fails here.
    if (pos == first_digit) return false;
    value = negative ? -magnitude : magnitude;
    // value is written even when the range check fails, so callers must go by the result and not
    // by value.
    return value >= INT_MIN && value <= INT_MAX;
}

// Text without leading digits gives 0 and "12abc" gives 12, as strtoll reads them. Values past 32
// bits stick at the nearest limit: "3000000000" becomes 2147483647.
long long clamp_to_int(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

}  // namespace

// A failure before the size is known returns an empty image of 0 by 0, in which no component is
// found. Once the size is accepted, a short file still gives an image of full size. The content of
// the first line is not looked at, only its length.
Image read_image(const std::string& s) {
    Image image;
    const size_t line_end = s.find('\n');
    // No line end at all means the stream hit its end in the first line; a line of 100
    // characters or more does not fit the magic number buffer.
    if (line_end == std::string::npos || line_end >= 100) return image;
    size_t pos = line_end + 1;
    long long width = 0;
    long long height = 0;
    long long max_value = 0;
    if (!read_int(s, pos, width) || !read_int(s, pos, height)) return image;
    // Each factor fits 32 bits, so the product cannot overflow a long long. The limit keeps every
    // pixel index within int.
    if (width <= 0 || height <= 0 || width * height > INT_MAX) return image;
    // The maximum value must be readable, but it does not scale the pixels.
    if (!read_int(s, pos, max_value)) return image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<size_t>(width * height), 255);
    if (pos >= s.size()) return image;  // not even the byte after the maximum value
    // Exactly one byte is skipped, whatever it is. Skipping all white space here would swallow
    // raster bytes that happen to be 9 to 13 or 32.
    ++pos;
    for (size_t i = 0; i < image.pixels.size() && pos + i < s.size(); ++i) {
        image.pixels[i] = static_cast<unsigned char>(s[pos + i]);
    }
    return image;
}

// Only pixels of value 0 are ink, and all eight neighbours are tried. The edge rules make the
// moves one-way: (0,0) reaches (1,0), but (1,0) does not reach (0,0). The result therefore depends
// on the row-by-row scan for starting pixels. With ink at (1,0) and (0,1) alone, neither may move
// to the other, and they are two components.
void for_each_component(const Image& image, const std::function<void(const Component&)>& visit) {
    const int w = image.width;
    const int h = image.height;
    std::vector<bool> taken(image.pixels.size(), false);
    auto ink = [&](int x, int y) { return image.pixels[size_t(y) * w + x] == 0; };
    // The edge rules: moving left needs the current column to be 2 or more, moving up needs the
    // current row to be 2 or more; right and down only need to stay inside the image.
    auto may_move = [&](int x, int y, int dx, int dy) {
        if (x + dx < 0 || x + dx >= w || y + dy < 0 || y + dy >= h) return false;
        if (dx < 0 && x < 2) return false;
        if (dy < 0 && y < 2) return false;
        return true;
    };

    // One vector serves all components, so a visitor that wants to keep the pixels must copy them
    // before it returns.
    Component component;
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            if (!ink(sx, sy) || taken[size_t(sy) * w + sx]) continue;
            component.clear();
            std::queue<std::pair<int, int>> frontier;
            frontier.push({sx, sy});
            taken[size_t(sy) * w + sx] = true;
            while (!frontier.empty()) {
                const auto [x, y] = frontier.front();
                frontier.pop();
                component.push_back({x, y});
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || !may_move(x, y, dx, dy)) continue;
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (!ink(nx, ny) || taken[size_t(ny) * w + nx]) continue;
                        // Marked when queued, not when taken out. Otherwise a pixel with several
                        // queued neighbours would enter the component more than once and inflate
                        // its area.
                        taken[size_t(ny) * w + nx] = true;
                        frontier.push({nx, ny});
                    }
                }
            }
            visit(component);
        }
    }
}

Box bounding_box(const Component& component) {
    // The starting values lose to any pixel, so the component must hold at least one. Those from
    // for_each_component do, as each begins with its starting pixel.
    Box box{INT_MAX, INT_MAX, -1, -1};
    for (const auto& [x, y] : component) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

// Pixels (3,5) and (4,6) have a box 2 wide and 2 high, and land at indices 0 and 3: "0110". Rows
// are joined without a separator, so a bar of two pixels gives "00" whether it lies or stands.
std::string glyph_of(const Component& component) {
    const Box box = bounding_box(component);
    const int box_width = box.right - box.left + 1;
    std::string glyph(size_t(box_width) * (box.bottom - box.top + 1), '1');
    // Only this component's pixels become '0'. Ink of another component inside the same box stays
    // '1'.
    for (const auto& [x, y] : component)
        glyph[size_t(y - box.top) * box_width + (x - box.left)] = '0';
    return glyph;
}

std::vector<std::string> glyphs(const Image& image, long long min_area) {
    std::vector<std::string> found;
    for_each_component(image, [&](const Component& component) {
        // The size is made signed because min_area may be negative; compared as unsigned, -1 would
        // become huge and drop every glyph.
        if (static_cast<long long>(component.size()) > min_area)
            found.push_back(glyph_of(component));
    });
    return found;
}

void for_each_image(const std::map<std::string, std::string>& files, const std::string& list,
                    const std::function<void(const std::string&, const std::string&)>& visit) {
    const auto list_file = files.find(list);
    // Without a list file nothing is visited, as with an empty list.
    if (list_file == files.end()) return;
    const std::string& text = list_file->second;
    for (size_t pos = 0; pos < text.size();) {
        if (is_space(text[pos])) {
            ++pos;
            continue;
        }
        size_t end = pos;
        while (end < text.size() && !is_space(text[end])) ++end;
        const std::string name = text.substr(pos, end - pos);
        pos = end;
        const auto file = files.find(name);
        // A name without a file is passed over silently, and a name listed twice is visited twice.
        if (file != files.end()) visit(name, file->second);
    }
}

std::vector<std::string> ranked_glyphs(const std::map<std::string, std::string>& files,
                                       const std::string& list, long long min_area) {
    std::vector<std::string> all;
    for_each_image(files, list, [&](const std::string&, const std::string& bytes) {
        for (std::string& glyph : glyphs(read_image(bytes), min_area))
            all.push_back(std::move(glyph));
    });
    // Order is by character, a prefix before what it begins: "0", "00", "01", "1". Equal glyphs
    // stay, so each one takes a rank of its own.
    std::sort(all.begin(), all.end());
    return all;
}

bool first_occurrence(const std::map<std::string, std::string>& files, const std::string& list,
                      long long min_area, const std::string& glyph, Occurrence& found) {
    bool seen = false;
    for_each_image(files, list, [&](const std::string& name, const std::string& bytes) {
        // The visitor cannot stop the walk, so later images are passed over here before they are
        // decoded.
        if (seen) return;
        for_each_component(read_image(bytes), [&](const Component& component) {
            // The remaining components of the matching image still arrive, so seen is tested
            // again, or a later match would overwrite the first. The area test is the complement
            // of the one in glyphs().
            if (seen || static_cast<long long>(component.size()) <= min_area) return;
            if (glyph_of(component) != glyph) return;
            found = {name, bounding_box(component), static_cast<long long>(component.size())};
            seen = true;
        });
    });
    return seen;
}

Outcome run(const std::map<std::string, std::string>& files, const std::string& list,
            const std::string& k_text, const std::string& min_area_text) {
    const long long k = clamp_to_int(k_text);
    const std::vector<std::string> all = ranked_glyphs(files, list, clamp_to_int(min_area_text));
    // K counts from 1. With glyphs "0" and "00", K = 2 prints "00" and K = 3 gives status 1 with
    // no output. K that is not a number reads as 0 and ends here too.
    if (k < 1 || k > static_cast<long long>(all.size())) return {1, ""};
    return {0, all[size_t(k - 1)] + "\n"};
}

}  // namespace model

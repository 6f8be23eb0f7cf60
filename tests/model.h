// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// A deliberately plain model of what glyphrank must print, written apart from the program:
// a byte cursor for the header, a breadth-first search per component with the edge rules
// spelled out, and a full sort of every glyph of the run. Slow and obvious on purpose.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace model {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;  // width * height; bytes the file did not supply are 255
};

Image read_image(const std::string& file_bytes);

// A component: its pixels as (x, y), in the order the search took them.
using Component = std::vector<std::pair<int, int>>;

// The bounding box of a component, inclusive.
struct Box {
    int left;
    int top;
    int right;
    int bottom;
};
Box bounding_box(const Component& component);
// Its glyph: the box row by row, '0' for its pixels, '1' for everything else.
std::string glyph_of(const Component& component);

// Calls visit with every component, in the order of the components' first pixels.
void for_each_component(const Image& image, const std::function<void(const Component&)>& visit);

// Glyphs of more than min_area pixels, in the order of the components' first pixels.
std::vector<std::string> glyphs(const Image& image, long long min_area);

// Calls visit(name, bytes) for every name of the list file, in order, whose file exists.
void for_each_image(const std::map<std::string, std::string>& files, const std::string& list,
                    const std::function<void(const std::string&, const std::string&)>& visit);

// Where a glyph first appears in a run: the image's name as written in the list, the
// component's box and its pixel count.
struct Occurrence {
    std::string name;
    Box box;
    long long area;
};
// The first component in list order (images in list order, components in the order of their
// first pixels) of more than min_area pixels whose glyph is `glyph`; false if none is.
bool first_occurrence(const std::map<std::string, std::string>& files, const std::string& list,
                      long long min_area, const std::string& glyph, Occurrence& found);

struct Outcome {
    int status = 0;
    std::string out;
};

// Every glyph of more than min_area pixels of every image the list file names, sorted.
std::vector<std::string> ranked_glyphs(const std::map<std::string, std::string>& files,
                                       const std::string& list, long long min_area);

// The expected run of `glyphrank LIST K MIN_AREA`, where files maps every name that exists to
// its bytes and list is the name of the list file.
Outcome run(const std::map<std::string, std::string>& files, const std::string& list,
            const std::string& k_text, const std::string& min_area_text);

}  // namespace model

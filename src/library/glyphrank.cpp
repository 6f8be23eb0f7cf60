// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The library's interface (include/glyphrank/glyphrank.h) on the core: images from memory read
// into the same ink bits as files, the same labeling, glyphs and shortlist as the command.
#include "glyphrank/glyphrank.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <utility>

#include "candidates.h"
#include "glyphrank_limits.h"
#include "image.h"
#include "shortlist.h"

namespace glyphrank {
namespace {

Error failure(Error::Kind kind, std::string message) {
    return {kind, std::move(message), 0};
}

Error out_of_memory() {
    return failure(Error::Kind::OutOfMemory, "out of memory");
}

// Runs work, and gives the error it returns or, where an allocation failed, out of memory.
template <class Work>
Error unless_out_of_memory(Work work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}

// The working memory of an image (its bits, the labeling's arrays) for one call, lent by the
// thread's spare where the thread has one. A call made while another of the same thread holds
// the spare (from a callback) gets one of its own.
class LentImage {
  public:
    LentImage() : image_(spare_ != nullptr ? std::move(spare_) : std::make_unique<ImageColor>()) {}
    ~LentImage() {
        if (spare_ == nullptr && image_->size() <= limits::LIBRARY_KEPT_PIXELS) {
            spare_ = std::move(image_);
        }
    }
    LentImage(const LentImage&) = delete;
    LentImage& operator=(const LentImage&) = delete;

    ImageColor& operator*() { return *image_; }
    ImageColor* operator->() { return image_.get(); }

  private:
    std::unique_ptr<ImageColor> image_;
    static thread_local std::unique_ptr<ImageColor> spare_;
};

thread_local std::unique_ptr<ImageColor> LentImage::spare_;

// Why a view cannot be read, or no error.
Error checked(const ImageView& image) {
    const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
    if (image.width < 0 || image.height < 0) {
        return failure(Error::Kind::BadImage, "an image of " + size + " pixels: a size below 0");
    }
    if (std::int64_t{image.width} * image.height > limits::MAX_PIXELS) {
        return failure(Error::Kind::TooLarge, "an image of " + size + " pixels: more than " +
                                                  std::to_string(limits::MAX_PIXELS));
    }
    if (image.width == 0 || image.height == 0) return {};
    if (image.pixels == nullptr) {
        return failure(Error::Kind::BadImage, "an image of " + size + " pixels without pixels");
    }
    const std::ptrdiff_t stride = image.stride == 0 ? image.width : image.stride;
    if (stride < image.width && stride > -std::ptrdiff_t{image.width}) {
        return failure(Error::Kind::BadImage, "an image of " + size + " pixels whose rows of " +
                                                  std::to_string(stride) + " bytes overlap");
    }
    return {};
}

// The view's rows into the image, a row at a time from where it lies.
void read_view(const ImageView& view, ImageColor& image) {
    const std::ptrdiff_t stride = view.stride == 0 ? view.width : view.stride;
    image.read_rows(view.width, view.height, [&](std::int32_t y) {
        return view.pixels + static_cast<std::ptrdiff_t>(y) * stride;
    });
}

GlyphInfo info_of(std::string text, const Extent& box) {
    return {box.min_x, box.min_y, box.columns(), box.rows(), box.area, std::move(text)};
}

// A candidate list that is never ranked, so that every component of more than the minimum area
// gets its glyph.
class Unranked {
  public:
    bool ranked() const { return false; }
    const Glyph& bound() const { return none_; }
    std::size_t cuts() const { return 0; }
    bool keeps_equal(std::int64_t) const { return true; }

  private:
    Glyph none_;
};

// Every glyph in its compact form, handed to add(glyph, box, seed): to be sorted by text.
template <class Add>
class EveryGlyph : public Unranked {
  public:
    explicit EveryGlyph(Add add) : add_(std::move(add)) {}
    void add(Glyph glyph, const Extent& box, std::int64_t seed) { add_(glyph, box, seed); }

  private:
    Add add_;
};

// Every glyph as its text and box, handed to add(info) as its component completes: the texts
// written from the pixels, with no compact glyph built in between.
template <class Add>
class EveryText : public Unranked {
  public:
    explicit EveryText(Add add) : add_(std::move(add)) {}
    void add_text(std::string text, const Extent& box, std::int64_t) {
        add_(info_of(std::move(text), box));
    }

  private:
    Add add_;
};

}  // namespace

const char* version() {
    return GLYPHRANK_VERSION;
}

Error for_each_glyph(const ImageView& view, std::int32_t min_area,
                     const std::function<void(const GlyphInfo&)>& each) {
    if (Error error = checked(view)) return error;
    return unless_out_of_memory([&] {
        LentImage image;
        read_view(view, *image);
        EveryText candidates([&](GlyphInfo glyph) { each(glyph); });
        image->process_image(candidates, min_area);
        return Error{};
    });
}

Error glyphs(const ImageView& view, std::int32_t min_area, GlyphOrder ordering,
             std::vector<GlyphInfo>& found) {
    found.clear();
    if (Error error = checked(view)) return error;
    const Error error = unless_out_of_memory([&] {
        LentImage image;
        read_view(view, *image);
        if (ordering == GlyphOrder::Completion) {
            EveryText candidates([&](GlyphInfo glyph) { found.push_back(std::move(glyph)); });
            image->process_image(candidates, min_area);
            return Error{};
        }
        // By text: the glyphs kept in their compact form until they are sorted.
        struct Held {
            Glyph glyph;
            Extent box;
            std::int64_t seed;
        };
        std::vector<Held> held;
        EveryGlyph candidates([&](const Glyph& glyph, const Extent& box, std::int64_t seed) {
            held.push_back({glyph, box, seed});
        });
        image->process_image(candidates, min_area);
        std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
            const Glyph::Order o = order(a.glyph, b.glyph);
            if (o == Glyph::Order::Equal) return a.seed < b.seed;
            return o == Glyph::Order::Prefix || o == Glyph::Order::Less;
        });
        for (const Held& glyph : held) found.push_back(info_of(glyph.glyph.text(), glyph.box));
        return Error{};
    });
    if (error) found.clear();
    return error;
}

struct Ranking::State {
    State(std::int32_t deepest, std::int32_t min_area)
        : list(std::max(deepest, 1) - 1),
          candidates(list),
          keeps(deepest >= 1),
          min_area(min_area) {}

    Shortlist list;
    PlainCandidates candidates;
    bool keeps;  // deepest >= 1
    std::int32_t min_area;
    std::int64_t glyphs = 0;
    // The glyphs kept, sorted, once asked for; cleared by another image.
    std::vector<Glyph> sorted;
    bool sorted_now = false;

    // The image's glyphs into the list.
    void add(ImageColor& image) {
        if (keeps) image.process_image(candidates, min_area);
        glyphs += image.found().glyphs;
        sorted_now = false;
    }
    // The glyphs kept, smallest first.
    const std::vector<Glyph>& ranked() {
        if (!sorted_now) {
            list.settle();
            sorted = list.glyphs();
            std::sort(sorted.begin(), sorted.end());
            sorted_now = true;
        }
        return sorted;
    }
};

Ranking::Ranking(std::int32_t deepest, std::int32_t min_area)
    : state_(std::make_unique<State>(deepest, min_area)) {}
Ranking::~Ranking() = default;
Ranking::Ranking(Ranking&&) noexcept = default;
Ranking& Ranking::operator=(Ranking&&) noexcept = default;

Error Ranking::add_file(const std::string& path) {
    return unless_out_of_memory([&] {
        errno = 0;
        std::ifstream file(path, std::ios::in);
        const int open_error = file.is_open() ? 0 : errno != 0 ? errno : ENOENT;
        // A file that did not open is an image without pixels, as in the command.
        LentImage image;
        image->read_pgm(file);
        state_->add(*image);
        if (open_error == 0) return Error{};
        Error error = failure(Error::Kind::CannotRead,
                              "cannot read " + path + ": " + std::strerror(open_error));
        error.system_error = open_error;
        return error;
    });
}

Error Ranking::add_image(const ImageView& view) {
    if (Error error = checked(view)) return error;
    return unless_out_of_memory([&] {
        LentImage image;
        read_view(view, *image);
        state_->add(*image);
        return Error{};
    });
}

std::optional<std::string> Ranking::glyph_of_rank(std::int32_t rank, Error* error) {
    const std::vector<std::string> one = glyphs_of_ranks(rank, rank, error);
    if (one.empty()) return std::nullopt;
    return one.front();
}

std::vector<std::string> Ranking::glyphs_of_ranks(std::int32_t first, std::int32_t last,
                                                  Error* error) {
    std::vector<std::string> texts;
    if (!state_->keeps) return texts;
    const Error failed = unless_out_of_memory([&] {
        const std::vector<Glyph>& ranked = state_->ranked();
        const auto begin = static_cast<std::int64_t>(std::max(first, 1)) - 1;
        const auto end = std::min<std::int64_t>(last, static_cast<std::int64_t>(ranked.size()));
        for (std::int64_t at = begin; at < end; ++at) {
            texts.push_back(ranked[static_cast<std::size_t>(at)].text());
        }
        return Error{};
    });
    if (failed) texts.clear();
    if (error != nullptr) *error = failed;
    return texts;
}

std::int64_t Ranking::glyphs() const {
    return state_->glyphs;
}

}  // namespace glyphrank

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The limits and defaults of glyphrank-show, in one place, each with the reason for its value;
// the core's are in glyphrank_limits.h.
#pragma once

#include <chrono>
#include <cstdint>

namespace show_limits {

// --scale: at most this many pixels of the PNG a page pixel, either way. One page pixel is
// then as large as the default crop, a screen: a larger scale shows nothing more.
inline constexpr std::int32_t MAX_CROP_SCALE = 1024;
// No PNG is written wider or taller than this: far past any screen, and an image that takes
// seconds to encode already (its rows are encoded one at a time, not held).
inline constexpr std::int64_t MAX_PNG_SIDE = 16384;

// The close-up's defaults: the box's longer side drawn DEFAULT_BOX_SIDE pixels or a little
// more, the whole crop at most DEFAULT_CROP_SIDE either way (a screen), the page around the
// box DEFAULT_MARGIN pixels, and more around a small glyph: the close-up shows at least
// LEAST_CROP_PAGE page pixels either way, a few letters at 300 dpi, so that the dot of an
// "i" shows among its neighbours rather than as a block between stems.
inline constexpr std::int32_t DEFAULT_BOX_SIDE = 200;
inline constexpr std::int32_t DEFAULT_CROP_SIDE = 1024;
inline constexpr std::int32_t DEFAULT_MARGIN = 16;
inline constexpr std::int32_t LEAST_CROP_PAGE = 128;

// The page view is reduced by a whole factor to at most this many pixels either way: it fits
// a screen.
inline constexpr std::int32_t PAGE_VIEW_SIDE = 1200;

// Boxes wider or taller than this are not drawn in text unless asked: a terminal shows no more.
inline constexpr std::int32_t LARGEST_TEXT_PICTURE = 200;

// Images told one by one on standard error for each reason they add nothing; the others are
// summed up, so that a list of a thousand blank pages says so in four lines.
inline constexpr std::int64_t IMAGES_TOLD = 3;

// Progress on a terminal: not for a run shorter than this, and no more often than this.
inline constexpr std::chrono::milliseconds PROGRESS_DELAY{1000};
inline constexpr std::chrono::milliseconds PROGRESS_INTERVAL{500};

}  // namespace show_limits

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "companions/progress.h"

#include <cstdio>

bool Progress::due() {
    if (!on_) return false;
    const Clock::time_point now = Clock::now();
    // shown_ starts equal to start_, so the first report waits for the longer of the two: with a
    // delay of 2 s and an interval of 5 s, 5 s at least.
    if (now - start_ < delay_ || now - shown_ < interval_) return false;
    shown_ = now;
    return true;
}

void Progress::report(const std::string& text) {
    if (!on_) return;
    if (style_ == Style::Terminal) {
        std::fprintf(stderr, "\r%s: %s", program_.name, text.c_str());
    } else {
        std::fprintf(stderr, "%s: %s\n", program_.name, text.c_str());
    }
    std::fflush(stderr);
    shown_any_ = true;
}

void Progress::end() {
    // Back to column 0, then erase to the line's end; a second call writes nothing unless a report
    // came between.
    if (style_ == Style::Terminal && shown_any_) std::fputs("\r\033[K", stderr);
    shown_any_ = false;
}

double Progress::elapsed() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
}

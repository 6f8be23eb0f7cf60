// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "list.h"

#include <ios>

#include "glyphrank_limits.h"

namespace {

// White space as formatted reading in the "C" locale takes it.
bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ListReader::ListReader(std::streambuf& list) : list_(list) {
    // Held once: no word makes the name grow.
    name_.reserve(limits::MAX_NAME);
}

bool ListReader::next() {
    bool openable = false;
    while (!ended_) {
        try {
            if (!read_word(openable)) ended_ = true;
        } catch (const std::ios_base::failure&) {  // a read error of the file stream
            ended_ = true;
        }
        if (!ended_ && openable) return true;
    }
    return false;
}

bool ListReader::read_word(bool& openable) {
    constexpr int end = std::char_traits<char>::eof();
    int c = list_.sgetc();
    while (c != end && is_space(c)) c = list_.snextc();
    if (c == end) return false;
    name_.clear();
    openable = true;
    for (; c != end && !is_space(c); c = list_.snextc()) {
        if (c == '\0') openable = false;
        if (name_.size() < limits::MAX_NAME) {
            name_.push_back(static_cast<char>(c));
        } else {
            openable = false;  // the rest of the word is skipped, unread
        }
    }
    return true;
}

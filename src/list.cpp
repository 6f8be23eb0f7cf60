// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "list.h"

#include <algorithm>
#include <cerrno>
#include <ios>

#include "glyphrank_limits.h"

namespace {

// White space as formatted reading in the "C" locale takes it.
bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr int END = std::char_traits<char>::eof();

}  // namespace

std::int64_t next_word_start(std::streambuf& list, std::int64_t at, std::int64_t end) {
    if (at <= 0) at = 0;
    if (at >= end) return end;
    try {
        const std::int64_t from = std::max<std::int64_t>(at - 1, 0);
        if (list.pubseekpos(from, std::ios::in) != std::streampos(from)) return end;
        bool after_space = at == 0 || is_space(list.sbumpc());
        for (int c = list.sgetc(); at < end && c != END; c = list.snextc(), ++at) {
            if (after_space && !is_space(c)) return at;
            after_space = is_space(c);
        }
    } catch (const std::ios_base::failure&) {  // a read error of the file stream
    }
    return end;
}

ListReader::ListReader(std::streambuf& list) : list_(list) {
    // Held once: no word makes the name grow.
    name_.reserve(limits::MAX_NAME);
}

ListReader::ListReader(std::streambuf& list, std::int64_t begin, std::int64_t end)
    : ListReader(list) {
    end_ = end;
    at_ = begin;
    try {
        if (begin >= end) {
            ended_ = true;
        } else {
            // The byte before the piece tells whether a word runs into it from before.
            const std::int64_t from = std::max<std::int64_t>(begin - 1, 0);
            if (list_.pubseekpos(from, std::ios::in) != std::streampos(from)) {
                fail();
            } else if (begin > 0 && !is_space(list_.sbumpc())) {
                skip_word_begun_before();
            }
        }
    } catch (const std::ios_base::failure&) {  // a read error of the file stream
        fail();
    }
}

void ListReader::fail() {
    ended_ = true;
    error_ = errno != 0 ? errno : EIO;
}

void ListReader::skip_word_begun_before() {
    int c = list_.sgetc();
    while (c != END && !is_space(c)) {
        ++at_;
        c = list_.snextc();
    }
}

bool ListReader::next() {
    bool openable = false;
    while (!ended_) {
        try {
            errno = 0;
            if (!read_word(openable)) ended_ = true;
        } catch (const std::ios_base::failure&) {
            fail();
        }
        if (!ended_ && openable) return true;
    }
    return false;
}

bool ListReader::read_word(bool& openable) {
    int c = list_.sgetc();
    while (c != END && is_space(c)) {
        ++at_;
        c = list_.snextc();
    }
    if (c == END || at_ >= end_) return false;
    name_.clear();
    openable = true;
    for (; c != END && !is_space(c); c = list_.snextc()) {
        ++at_;
        if (c == '\0') openable = false;
        if (name_.size() < limits::MAX_NAME) {
            name_.push_back(static_cast<char>(c));
        } else {
            openable = false;  // the rest of the word is skipped, unread
        }
    }
    return true;
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "list.h"

#include <algorithm>
#include <ios>

#include "glyphrank_limits.h"

namespace {

// White space as formatted reading in the "C" locale takes it.
bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr int END = std::char_traits<char>::eof();

}  // namespace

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
        } else if (begin > 0) {
            // The byte before the piece tells whether a word runs into it from before.
            ended_ = list_.pubseekpos(begin - 1, std::ios::in) != std::streampos(begin - 1);
            if (!ended_ && !is_space(list_.sbumpc())) skip_word_begun_before();
        } else {
            ended_ = list_.pubseekpos(0, std::ios::in) != std::streampos(0);
        }
    } catch (const std::ios_base::failure&) {  // a read error of the file stream
        ended_ = true;
    }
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
            if (!read_word(openable)) ended_ = true;
        } catch (const std::ios_base::failure&) {
            ended_ = true;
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

PieceSchedule::PieceSchedule(std::int64_t bytes, int takers, std::int64_t min_piece)
    : bytes_(std::max<std::int64_t>(bytes, 0)),
      divisor_(2 * std::int64_t{std::max(takers, 1)}),
      min_piece_(std::max<std::int64_t>(min_piece, 1)) {}

// Half of a taker's share of what is left: the last takers to finish wait for at most one
// such piece each.
std::int64_t PieceSchedule::size_at(std::int64_t begin) const {
    return std::max(min_piece_, (bytes_ - begin) / divisor_);
}

PieceSchedule::Piece PieceSchedule::piece(std::int64_t index) {
    while (index_ < index && begin_ < bytes_) {
        begin_ = std::min(bytes_, begin_ + size_at(begin_));
        ++index_;
    }
    if (index_ < index || begin_ >= bytes_) return {bytes_, bytes_};
    return {begin_, std::min(bytes_, begin_ + size_at(begin_))};
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The list file to names: the words of a list, each the name of an image, read whole or a
// piece at a time.
//
// A list is image names separated by white space (blanks, tabs, line ends, in any number and
// mix); every word is a name, used exactly as written, without quoting or comments. A word that
// no path can be is not handed out at all, as a name that cannot be opened contributes no
// glyph: one longer than limits::MAX_NAME (of which at most that much is held) or one holding
// a NUL byte, which would open the file named by the part before it.
//
// A list that can be read from any offset can be read in pieces, byte ranges that cover it: a
// name belongs to the piece in which it starts, and is read whole even where it runs past the
// piece's end, so the pieces together give every name once, however names and borders fall.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

class ListReader {
  public:
    // Reads the words of list from where it stands.
    explicit ListReader(std::streambuf& list);
    // Reads the words that start in bytes [begin, end) of list, which must be seekable.
    ListReader(std::streambuf& list, std::int64_t begin, std::int64_t end);

    // Moves to the next name; false at the end of the list or the piece, or on a read error,
    // which ends the list alike.
    bool next();
    const std::string& name() const { return name_; }

  private:
    // Reads one word into name_; false when no word starts before the end.
    bool read_word(bool& openable);
    // Skips the rest of a word that starts before the piece.
    void skip_word_begun_before();

    std::streambuf& list_;
    std::string name_;
    std::int64_t at_ = 0;  // offset of the next byte, where the piece's end is known
    std::int64_t end_ = INT64_MAX;
    bool ended_ = false;
};

// The pieces a list of `bytes` bytes is handed out in, to `takers` processes that take them
// one at a time as they become free: large at first, smaller as the list is used up (each a
// share of what is left, and at least min_piece bytes), so that the last pieces are small and
// no process waits long for the others at the end. Pieces are numbered from 0; every process
// computes the same borders from the same numbers, in integers.
class PieceSchedule {
  public:
    struct Piece {
        std::int64_t begin;
        std::int64_t end;
    };

    PieceSchedule(std::int64_t bytes, int takers, std::int64_t min_piece);

    // The bytes of piece `index`, empty past the list's end. Indices asked for must not
    // decrease, as a shared counter hands them out.
    Piece piece(std::int64_t index);

  private:
    std::int64_t size_at(std::int64_t begin) const;

    std::int64_t bytes_;
    std::int64_t divisor_;
    std::int64_t min_piece_;
    std::int64_t index_ = 0;  // the next piece's index and first byte
    std::int64_t begin_ = 0;
};

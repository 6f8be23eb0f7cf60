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

// The offset of the first word that starts at or after `at` in bytes [0, end) of a seekable
// list (the byte before it white space, or none), or end where none does: where a piece of the
// list can end so that it holds whole names from its start. end where the list cannot be read.
std::int64_t next_word_start(std::streambuf& list, std::int64_t at, std::int64_t end);

class ListReader {
  public:
    // Reads the words of list from where it stands.
    explicit ListReader(std::streambuf& list);
    // Reads the words that start in bytes [begin, end) of list, which must be seekable.
    ListReader(std::streambuf& list, std::int64_t begin, std::int64_t end);

    // Moves to the next name; false at the end of the list or the piece, or on a read error,
    // which ends the list too, and which failed() then tells.
    bool next();
    const std::string& name() const { return name_; }
    // Whether the list could not be read to its end: a read error, with its errno (EIO where
    // none was set), or a piece that cannot be reached.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }
    // The offset of the next byte of the list: how much of it was read.
    std::int64_t offset() const { return at_; }

  private:
    // Reads one word into name_; false when no word starts before the end.
    bool read_word(bool& openable);
    // Skips the rest of a word that starts before the piece.
    void skip_word_begun_before();
    void fail();

    std::streambuf& list_;
    std::string name_;
    std::int64_t at_ = 0;  // offset of the next byte, where the piece's end is known
    std::int64_t end_ = INT64_MAX;
    bool ended_ = false;
    int error_ = 0;
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The list file to names: the words of a list, each the name of an image.
//
// A list is image names separated by white space (blanks, tabs, line ends, in any number and
// mix); every word is a name, used exactly as written, without quoting or comments. A word that
// no path can be is not handed out at all, as a name that cannot be opened contributes no
// glyph: one longer than limits::MAX_NAME (of which at most that much is held) or one holding
// a NUL byte, which would open the file named by the part before it.
#pragma once

#include <streambuf>
#include <string>

class ListReader {
  public:
    // Reads the words of list from where it stands.
    explicit ListReader(std::streambuf& list);

    // Moves to the next name; false at the end of the list or on a read error, which end the
    // list alike.
    bool next();
    const std::string& name() const { return name_; }

  private:
    // Reads one word into name_; false when no word is left.
    bool read_word(bool& openable);

    std::streambuf& list_;
    std::string name_;
    bool ended_ = false;
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Standard input as process 0 of a job reads it, where it is not a regular file: under a
// launcher it is a pipe from the launcher, which reads the file the user gave it, so that the
// file behind it cannot be seen. Read from its descriptor as a stream, as a pipe would be read
// by name; what it gave is counted and hashed, so that an output can be compared with it
// (gave()): an output that holds the same bytes is, all but surely, that file.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

class StandardInput {
  public:
    // Whether standard input is to be read through this: it is open and not a regular file,
    // which stat and a name of it tell apart.
    static bool needed();

    StandardInput() = default;
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    // The stream, read from descriptor 0 on, however often it is taken.
    std::streambuf& stream() { return buffer_; }
    // Whether the file at path begins with every byte read from standard input, of which there
    // were some: then it holds what came through the pipe.
    bool gave(const std::string& path) const;

  private:
    // The bytes of the descriptor through a buffer of their own, counted and hashed.
    class Buffer : public std::streambuf {
      public:
        std::uint64_t bytes = 0;
        std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a's offset basis

      protected:
        int_type underflow() override;

      private:
        std::vector<char> held_ = std::vector<char>(std::size_t{1} << 16);
    };

    Buffer buffer_;
};

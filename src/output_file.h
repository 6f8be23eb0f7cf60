// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// A file written whole or not at all, for answers and pictures that a program must not leave
// half-written.
//
// A name that holds a regular file, or none yet, is written through a temporary file in the
// same directory (".glyphrank-XXXXXX"), flushed to the disk with fsync and renamed over the
// name once all of it is written: a reader sees the old file or the whole new one, never part
// of one, and a failure leaves the name as it was. The new file takes the old one's mode, or
// 0666 less the umask. A symbolic link leads to what it names: that file is replaced, or
// created where the link dangles, as a shell's redirection would, and the link stays.
//
// A name of one of the program's own descriptors (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, or a link to one of them) is written straight to that descriptor, after
// what the program's streams hold: replacing the file behind it would lose what was written
// there before, and what is written there after would go to the old, unlinked file. So is a
// name that holds anything but a regular file (a terminal, a FIFO, a device). Straight writes
// and their close are checked. A program killed while it writes leaves the temporary behind.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>

class OutputFile {
  public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    ~OutputFile() { discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the temporary, or the file itself; false on failure, with error() set.
    bool open();
    // Where to write, once open() succeeded.
    std::FILE* stream() const { return stream_; }
    // Ends the writing: flush, fsync, close, then the rename; false if any step failed (or
    // the stream holds an error), with error() set: the temporary is then gone and the name is
    // as it was.
    bool commit();
    // Gives up: the temporary is removed and the name left as it was.
    void discard();
    // The whole of it: open(), write(stream()) (false when it failed, errno telling why), then
    // commit(); false on any failure, with error() set and the name as it was.
    template <class Write>
    bool write_whole(Write write) {
        if (!open()) return false;
        errno = 0;
        if (!write(stream_)) return fail();
        return commit();
    }

    // The errno of the failure.
    int error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    bool fail();

    std::string path_;
    std::string target_;  // where the name leads: the file a link names, its directories resolved
    std::string temporary_;  // empty when the file is written straight
    std::FILE* stream_ = nullptr;
    int error_ = 0;
};

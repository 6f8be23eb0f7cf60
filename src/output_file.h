// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// A file written whole or not at all, for answers and pictures that a program must not leave
// half-written.
//
// A name that holds a regular file, or none yet, is written through a temporary file in the
// same directory (".glyphrank-XXXXXX"), flushed to the disk with fsync and renamed over the
// name once all of it is written: a reader sees the old file or the whole new one, never part
// of one, and a failure leaves the name as it was. The new file takes the old one's mode,
// owner and group, or 0666 less the umask. A symbolic link leads to what it names: that file
// is replaced, or created where the link dangles, as a shell's redirection would, and the link
// stays. An existing file is replaced only where the program could open it for writing, so
// that it never does what a redirection refuses; a file whose owner or group a new file could
// not keep (one of another user's, which this user may write) is written in place instead, as
// a redirection would.
//
// "-", as Unix tools take it, and a name that resolves to one of the process's descriptors
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, /proc/PID/fd/N, or a link
// to one of them) are written straight to that descriptor, after what the program's streams
// hold: replacing the file behind it would lose what was written there before. Only a
// descriptor that was open when the program started counts (StartDescriptors): one that the
// program or a library (MPI, for its own pipes) opened since is no place for an answer, and
// its name fails with EBADF, as a shell's redirection from a descriptor that is not open
// would. So is a name that holds anything but a regular file (a terminal, a FIFO, a device)
// written straight. Straight writes and their close are checked. A program killed while it
// writes leaves the temporary behind.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

// The descriptors open when the program started, taken first thing in main, before any
// library opens its own.
class StartDescriptors {
  public:
    // The descriptors this process holds now.
    static StartDescriptors now();
    bool contains(int fd) const;

  private:
    std::vector<int> open_;  // in increasing order
};

class OutputFile {
  public:
    // The name of standard output, as Unix tools take it where a file is asked for.
    static constexpr const char* STANDARD_OUTPUT = "-";

    OutputFile(std::string path, const StartDescriptors& started)
        : path_(std::move(path)), started_(started) {}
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
    bool open_straight(int fd);
    bool open_replacement(const struct stat& old, bool exists);

    std::string path_;
    const StartDescriptors& started_;
    std::string target_;  // where the name leads: the file a link names, its directories resolved
    std::string temporary_;  // empty when the file is written straight
    std::FILE* stream_ = nullptr;
    int error_ = 0;
};

// The files a run is to write, taken before it reads anything, so that one of them that is
// also an input of the run (the list or an image it names, by a link or another name too) is
// refused before anything is written: written over, the input would be lost. An output is an
// input when both are the same file, or, where the output does not exist yet, when the input
// is missing under the same path.
class OutputTargets {
  public:
    // An output FILE of the run; names of descriptors and of what is not a regular file are
    // not compared, as they are written straight.
    void add(const std::string& path);
    bool empty() const { return targets_.empty(); }
    // The output that the input of this name is, or null.
    const std::string* clashing_with(const std::string& input) const;

  private:
    struct Target {
        std::string path;      // as given
        std::string resolved;  // where it leads, its directories resolved
        bool exists;
        dev_t device;
        ino_t inode;
    };
    std::vector<Target> targets_;
};

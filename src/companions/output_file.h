// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// A file written whole or not at all, for answers and pictures that a program must not leave
// half-written.
//
// Everything is written first where no reader sees it, and put in place once it is complete:
//  - A name that holds a regular file, or none yet, is written through a temporary file in the
//    same directory (".glyphrank-XXXXXX"), flushed to the disk with fsync and renamed over the
//    name: a reader sees the old file or the whole new one, never part of one, and a failure
//    leaves the name as it was. The new file takes the old one's mode, owner and group, or 0666
//    less the umask. A symbolic link leads to what it names: that file is replaced, or created
//    where the link dangles, as a shell's redirection would, and the link stays. An existing
//    file is replaced only where the program could open it for writing, so that it never does
//    what a redirection refuses.
//  - A file whose owner or group a new file could not keep (one of another user's, which this
//    user may write), or one in a directory that takes no temporary, is written in place, as a
//    redirection would: from the temporary (or an unnamed one in the system's directory for
//    them) once that is complete, the whole length reserved first and checked against the
//    file-size limit, so that a full disk or the limit fails before the file changes. Where
//    the file system cannot reserve (some network file systems), a disk that fills while the
//    copy is written leaves the part copied.
//  - "-", as Unix tools take it, and a name that resolves to one of the process's descriptors
//    (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, /proc/PID/fd/N, or a link
//    to one of them) are written to that descriptor, after what the program's streams hold for
//    it and where it stands: replacing the file behind it would lose what was written there
//    before. Only a descriptor that was open when the program started counts
//    (StartDescriptors): one that the program or a library (MPI, for its own pipes) opened
//    since is no place for an answer, and its name fails with EBADF, as a shell's redirection
//    from a descriptor that is not open would. A descriptor on a regular file gets the whole of
//    it at once, from an unnamed temporary, after the reservation as above.
//  - A name or descriptor that holds anything but a regular file (a terminal, a FIFO, a device)
//    is written straight: nothing can be reserved there. Its writes and close are checked.
// A program killed while it writes leaves the named temporary behind.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

// The descriptor of this process that a name leads to, by any path or link (/dev/stdin,
// /dev/fd/N, /proc/self/fd/N, a link to one of them), or -1 where it leads to none.
int descriptor_named_by(const std::string& name);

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

    // Opens where the content goes first: the temporary, or the file itself where it is
    // written straight; false on failure, with error() set.
    bool open();
    // Where to write, once open() succeeded.
    std::FILE* stream() const { return stream_; }
    // Whether the content reaches its place only with place(); false where it is written
    // straight.
    bool staged() const { return mode_ != Mode::Straight; }
    // Ends the writing: the content flushed, and where it is staged, synced; false if any step
    // failed (or the stream holds an error), with error() set and the name as it was.
    bool seal();
    // Puts sealed content in place: the rename, or the reserved copy; false on failure, with
    // error() set.
    bool place();
    // Both.
    bool commit() { return seal() && place(); }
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
    // Replace: a temporary renamed over the name. InPlace: the file itself, from a temporary.
    // ToDescriptor: a descriptor on a regular file, from an unnamed temporary. Straight: the
    // file or descriptor itself, as the content is written.
    enum class Mode { Replace, InPlace, ToDescriptor, Straight };

    bool fail();
    bool open_descriptor(int descriptor);
    bool open_straight(std::FILE* stream);
    bool open_replacement(const struct stat& old, bool exists, int writable);
    bool open_in_place(int writable);
    bool copy_into_place();

    std::string path_;
    const StartDescriptors& started_;
    Mode mode_ = Mode::Straight;
    std::string target_;  // where the name leads: the file a link names, its directories resolved
    std::string temporary_;  // the named temporary, while it exists
    std::FILE* stream_ = nullptr;
    int place_ = -1;  // InPlace and ToDescriptor: where the content is copied
    bool sealed_ = false;
    int error_ = 0;
};

// The files a run is to write, taken before it reads anything, so that one of them that is
// also an input of the run (the list or an image it names, by a link, another name or a
// descriptor) is refused before anything is written: written over, the input would be lost.
// An output is an input when both are the same file, or, where the output does not exist yet,
// when the input is missing under the same path. A descriptor, standard output among them,
// counts as the file it is open on.
class OutputTargets {
  public:
    // An output FILE of the run, as OutputFile takes it; what is not a regular file is not
    // compared.
    void add(const std::string& path, const StartDescriptors& started);
    bool empty() const { return targets_.empty(); }
    // The output that the input of this name is, or null.
    const std::string* clashing_with(const std::string& input) const;
    // The output that an input open on this descriptor is, or null.
    const std::string* clashing_with_descriptor(int descriptor) const;
    // The outputs that exist, for a look at their bytes: the output's path, and the file
    // where it leads (a descriptor's by /proc/self/fd/N).
    struct Existing {
        const std::string* path;
        std::string file;
    };
    std::vector<Existing> existing() const;

  private:
    struct Target {
        std::string path;      // as given
        std::string resolved;  // where it leads, its directories resolved
        bool exists;
        dev_t device;
        ino_t inode;
    };
    const std::string* clashing_with_file(const struct stat& status) const;
    std::vector<Target> targets_;
};

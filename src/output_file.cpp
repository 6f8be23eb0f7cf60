// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The directory part of path, for the temporary.
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t default_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The descriptor that a path with its directories resolved names, "/proc/PID/fd/N" of this
// process; -1 for any other path.
int descriptor_named(const std::string& path) {
    const std::string prefix = "/proc/" + std::to_string(getpid()) + "/fd/";
    if (path.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string number = path.substr(prefix.size());
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(number);
}

// Where a name leads, following its symbolic links one at a time: to a descriptor of this
// process (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link to one of them), or else to the
// path that the last link names, which need not exist yet. False on failure, errno set.
bool follow_links(const std::string& name, int& descriptor, std::string& path) {
    descriptor = -1;
    path = name;
    // As many links as the kernel follows in one path.
    for (int links = 0; links <= 40; ++links) {
        // The directories resolved: /dev/fd is /proc/self/fd, and /proc/self is /proc/PID.
        char directory[PATH_MAX];
        if (realpath(directory_of(path).c_str(), directory) == nullptr) {
            return errno == ENOENT;  // a missing directory: opening the path will say so
        }
        const std::string full = std::string(directory) + "/" + base_of(path);
        descriptor = descriptor_named(full);
        if (descriptor >= 0) return true;
        struct stat status {};
        if (lstat(full.c_str(), &status) != 0) {
            path = full;
            return errno == ENOENT;  // nothing there yet
        }
        if (!S_ISLNK(status.st_mode)) {
            path = full;
            return true;
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = readlink(full.c_str(), target.data(), PATH_MAX);
        if (length < 0) return false;
        const std::string named(target.data(), static_cast<std::size_t>(length));
        path =
            !named.empty() && named.front() == '/' ? named : std::string(directory) + "/" + named;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

bool OutputFile::open() {
    int descriptor = -1;
    if (!follow_links(path_, descriptor, target_)) return fail();
    if (descriptor >= 0) {
        // Straight to the descriptor, where whatever writes to it already has written.
        std::fflush(nullptr);
        const int fd = dup(descriptor);
        if (fd < 0) return fail();
        stream_ = fdopen(fd, "w");
        if (stream_ == nullptr) {
            ::close(fd);
            return fail();
        }
        return true;
    }
    struct stat status {};
    const bool exists = stat(target_.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return fail();
    if (exists && !S_ISREG(status.st_mode)) {
        stream_ = std::fopen(target_.c_str(), "w");
        return stream_ != nullptr || fail();
    }
    // A new file, or one to replace: the name a link leads to gets it, not the link.
    std::string name = directory_of(target_) + "/.glyphrank-XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return fail();
    temporary_ = pattern.data();
    if (fchmod(fd, exists ? status.st_mode & 07777 : default_mode()) != 0) {
        ::close(fd);
        return fail();
    }
    stream_ = fdopen(fd, "w");
    if (stream_ == nullptr) {
        ::close(fd);
        return fail();
    }
    return true;
}

bool OutputFile::commit() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    if (written && !temporary_.empty()) written = fsync(fileno(stream_)) == 0;
    const int write_error = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        if (!written) errno = write_error;
        return fail();
    }
    if (temporary_.empty()) return true;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return fail();
    temporary_.clear();
    return true;
}

void OutputFile::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool OutputFile::fail() {
    error_ = errno != 0 ? errno : EIO;
    discard();
    return false;
}

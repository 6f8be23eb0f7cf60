// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// The directory part of path, for the temporary.
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

mode_t default_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool OutputFile::open() {
    struct stat status {};
    const bool exists = stat(path_.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return fail();
    if (exists && !S_ISREG(status.st_mode)) {
        stream_ = std::fopen(path_.c_str(), "w");
        return stream_ != nullptr || fail();
    }
    // A link to a regular file: the file is replaced, not the link.
    target_ = path_;
    if (exists) {
        char resolved[PATH_MAX];
        if (realpath(path_.c_str(), resolved) == nullptr) return fail();
        target_ = resolved;
    }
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

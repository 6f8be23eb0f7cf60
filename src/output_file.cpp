// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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

// A descriptor's number as a directory of descriptors lists it: digits, no sign, no more
// than a descriptor can have.
bool is_number(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The descriptor that base names in directory, a directory with its links resolved, where that
// is a list of this process's descriptors in the proc file system: /proc/PID/fd, or the list
// of one of its threads, /proc/PID/task/TID/fd (which /proc/self/fd, /proc/thread-self/fd and
// /dev/fd resolve to). -1 for anything else.
int descriptor_named(const std::string& directory, const std::string& base) {
    if (!is_number(base)) return -1;
    const std::string process = "/proc/" + std::to_string(getpid());
    const std::string task = process + "/task/";
    constexpr std::string_view list = "/fd";
    bool ours = directory == process + std::string(list);
    if (!ours && directory.size() > task.size() + list.size() &&
        directory.compare(0, task.size(), task) == 0 &&
        directory.compare(directory.size() - list.size(), list.size(), list) == 0) {
        ours = is_number(std::string_view(directory).substr(
            task.size(), directory.size() - task.size() - list.size()));
    }
    struct statfs system {};
    if (!ours || statfs(directory.c_str(), &system) != 0 || system.f_type != PROC_SUPER_MAGIC) {
        return -1;
    }
    return std::stoi(base);
}

// Where a name leads, following its symbolic links one at a time: to a descriptor of this
// process (descriptor_named), or else to the path that the last link names, which need not
// exist yet. False on failure, errno set.
bool follow_links(const std::string& name, int& descriptor, std::string& path) {
    descriptor = -1;
    path = name;
    // As many links as the kernel follows in one path.
    for (int links = 0; links <= 40; ++links) {
        char directory[PATH_MAX];
        if (realpath(directory_of(path).c_str(), directory) == nullptr) {
            return errno == ENOENT;  // a missing directory: opening the path will say so
        }
        const std::string full = std::string(directory) + "/" + base_of(path);
        descriptor = descriptor_named(directory, base_of(path));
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

StartDescriptors StartDescriptors::now() {
    StartDescriptors started;
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return started;  // no name can resolve to a descriptor then
    const int own = dirfd(descriptors);
    for (const dirent* entry = readdir(descriptors); entry != nullptr;
         entry = readdir(descriptors)) {
        if (!is_number(entry->d_name)) continue;
        const int fd = std::stoi(entry->d_name);
        if (fd != own) started.open_.push_back(fd);
    }
    closedir(descriptors);
    std::sort(started.open_.begin(), started.open_.end());
    return started;
}

bool StartDescriptors::contains(int fd) const {
    return std::binary_search(open_.begin(), open_.end(), fd);
}

bool OutputFile::open() {
    int descriptor = -1;
    if (path_ == STANDARD_OUTPUT) {
        descriptor = STDOUT_FILENO;
    } else if (!follow_links(path_, descriptor, target_)) {
        return fail();
    }
    if (descriptor >= 0) {
        if (!started_.contains(descriptor)) {
            errno = EBADF;
            return fail();
        }
        return open_straight(descriptor);
    }
    struct stat status {};
    const bool exists = stat(target_.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return fail();
    if (exists && !S_ISREG(status.st_mode)) {
        stream_ = std::fopen(target_.c_str(), "w");
        return stream_ != nullptr || fail();
    }
    if (exists) {
        // Replaced only where it could be written: a redirection would fail here.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0) return fail();
        ::close(probe);
    }
    return open_replacement(status, exists);
}

// Straight to the descriptor, where whatever writes to it already has written.
bool OutputFile::open_straight(int descriptor) {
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

// A new file, or one to replace old: the name a link leads to gets it, not the link.
bool OutputFile::open_replacement(const struct stat& old, bool exists) {
    std::string name = directory_of(target_) + "/.glyphrank-XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return fail();
    temporary_ = pattern.data();
    const auto give_up = [&] {
        const int error = errno;
        ::close(fd);
        errno = error;
        return fail();
    };
    if (exists) {
        struct stat made {};
        if (fstat(fd, &made) != 0) return give_up();
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not this user's to give: the file is written in place, keeping its owner.
            ::close(fd);
            unlink(temporary_.c_str());
            temporary_.clear();
            stream_ = std::fopen(target_.c_str(), "w");
            return stream_ != nullptr || fail();
        }
    }
    // After fchown, which clears the set-user-ID and set-group-ID bits.
    if (fchmod(fd, exists ? old.st_mode & 07777 : default_mode()) != 0) return give_up();
    stream_ = fdopen(fd, "w");
    if (stream_ == nullptr) return give_up();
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

void OutputTargets::add(const std::string& path) {
    if (path == OutputFile::STANDARD_OUTPUT) return;
    int descriptor = -1;
    std::string resolved;
    if (!follow_links(path, descriptor, resolved) || descriptor >= 0) return;
    struct stat status {};
    if (stat(resolved.c_str(), &status) == 0) {
        if (S_ISREG(status.st_mode))
            targets_.push_back({path, resolved, true, status.st_dev, status.st_ino});
    } else if (errno == ENOENT) {
        targets_.push_back({path, resolved, false, 0, 0});
    }
}

const std::string* OutputTargets::clashing_with(const std::string& input) const {
    if (targets_.empty()) return nullptr;
    struct stat status {};
    const bool exists = stat(input.c_str(), &status) == 0;
    const bool missing = !exists && errno == ENOENT;
    std::string resolved;  // of a missing input, where a missing output may be it
    for (const Target& target : targets_) {
        if (target.exists) {
            if (exists && status.st_dev == target.device && status.st_ino == target.inode)
                return &target.path;
            continue;
        }
        if (!missing) continue;
        int descriptor = -1;
        if (resolved.empty() && (!follow_links(input, descriptor, resolved) || descriptor >= 0))
            return nullptr;
        if (resolved == target.resolved) return &target.path;
    }
    return nullptr;
}

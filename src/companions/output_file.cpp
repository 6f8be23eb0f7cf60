// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "companions/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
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

int descriptor_named_by(const std::string& name) {
    int descriptor = -1;
    std::string path;
    return follow_links(name, descriptor, path) ? descriptor : -1;
}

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
    if (descriptor >= 0) return open_descriptor(descriptor);
    struct stat status {};
    const bool exists = stat(target_.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return fail();
    if (exists && !S_ISREG(status.st_mode)) return open_straight(std::fopen(target_.c_str(), "w"));
    int writable = -1;
    if (exists) {
        // Replaced only where it could be written: a redirection would fail here.
        writable = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (writable < 0) return fail();
    }
    return open_replacement(status, exists, writable);
}

// Where whatever writes to it already has written, after what its streams hold.
bool OutputFile::open_descriptor(int descriptor) {
    if (!started_.contains(descriptor)) {
        errno = EBADF;
        return fail();
    }
    std::fflush(nullptr);
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return fail();
    if (!S_ISREG(status.st_mode)) {
        const int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return fail();
        std::FILE* stream = fdopen(fd, "w");
        if (stream == nullptr) ::close(fd);
        return open_straight(stream);
    }
    mode_ = Mode::ToDescriptor;
    place_ = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (place_ < 0) return fail();
    stream_ = std::tmpfile();
    return stream_ != nullptr || fail();
}

bool OutputFile::open_straight(std::FILE* stream) {
    mode_ = Mode::Straight;
    stream_ = stream;
    return stream_ != nullptr || fail();
}

// A new file, or one to replace old (open for writing as writable): the name a link leads to
// gets it, not the link.
bool OutputFile::open_replacement(const struct stat& old, bool exists, int writable) {
    std::string name = directory_of(target_) + "/.glyphrank-XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        // A directory that takes no file of this user's: its file, where there is one it may
        // write, is written in place, as a redirection would.
        if (exists && (errno == EACCES || errno == EPERM)) return open_in_place(writable);
        if (writable >= 0) ::close(writable);
        return fail();
    }
    temporary_ = pattern.data();
    const auto give_up = [&] {
        const int error = errno;
        ::close(fd);
        if (writable >= 0) ::close(writable);
        errno = error;
        return fail();
    };
    if (exists) {
        struct stat made {};
        if (fstat(fd, &made) != 0) return give_up();
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not this user's to give: the file is written in place, keeping its owner.
            stream_ = fdopen(fd, "w+");
            if (stream_ == nullptr) return give_up();
            return open_in_place(writable);
        }
    }
    if (writable >= 0) ::close(writable);
    writable = -1;
    // After fchown, which clears the set-user-ID and set-group-ID bits.
    if (fchmod(fd, exists ? old.st_mode & 07777 : default_mode()) != 0) return give_up();
    mode_ = Mode::Replace;
    stream_ = fdopen(fd, "w");
    if (stream_ == nullptr) return give_up();
    return true;
}

// The file itself gets the content, copied from the temporary made for it or else from an
// unnamed one.
bool OutputFile::open_in_place(int writable) {
    mode_ = Mode::InPlace;
    place_ = writable;
    if (stream_ == nullptr) stream_ = std::tmpfile();
    return stream_ != nullptr || fail();
}

bool OutputFile::seal() {
    if (stream_ == nullptr) return false;
    bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    // The renamed file must be on the disk before its name; a copy is synced where it lands.
    if (written && mode_ == Mode::Replace) written = fsync(fileno(stream_)) == 0;
    if (!written) return fail();
    if (mode_ == Mode::Straight) {
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (!closed) return fail();
    }
    sealed_ = true;
    return true;
}

bool OutputFile::place() {
    assert(sealed_);
    if (mode_ == Mode::Straight) return true;
    if (mode_ == Mode::Replace) {
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (!closed || std::rename(temporary_.c_str(), target_.c_str()) != 0) return fail();
        temporary_.clear();
        return true;
    }
    if (!copy_into_place()) return fail();
    discard();
    return true;
}

// The sealed content copied to place_: in place from the file's start, cut to its length,
// and synced; or after what a descriptor's file holds, where the descriptor stands. The whole
// length is reserved first, and checked against the file-size limit, where the system allows.
bool OutputFile::copy_into_place() {
    const int from = fileno(stream_);
    const off_t length = lseek(from, 0, SEEK_END);
    if (length < 0) return false;
    off_t at = 0;
    if (mode_ == Mode::ToDescriptor) {
        struct stat status {};
        const int flags = fcntl(place_, F_GETFL);
        if (flags < 0 || fstat(place_, &status) != 0) return false;
        at = (flags & O_APPEND) != 0 ? status.st_size : lseek(place_, 0, SEEK_CUR);
        if (at < 0) return false;
    }
    rlimit largest{};
    if (getrlimit(RLIMIT_FSIZE, &largest) == 0 && largest.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(at) + static_cast<rlim_t>(length) > largest.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    if (length > 0 && fallocate(place_, FALLOC_FL_KEEP_SIZE, at, length) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
    if (lseek(from, 0, SEEK_SET) != 0) return false;
    std::vector<char> piece(std::size_t{1} << 20);
    for (off_t done = 0; done < length;) {
        const ssize_t got = read(from, piece.data(), piece.size());
        if (got <= 0) {
            if (got == 0) errno = EIO;  // the temporary shorter than it was
            if (got < 0 && errno == EINTR) continue;
            return false;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote =
                mode_ == Mode::InPlace
                    ? pwrite(place_, piece.data() + put, static_cast<std::size_t>(got - put),
                             done + put)
                    : write(place_, piece.data() + put, static_cast<std::size_t>(got - put));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            put += wrote;
        }
        done += got;
    }
    if (mode_ == Mode::InPlace && (ftruncate(place_, length) != 0 || fsync(place_) != 0)) {
        return false;
    }
    const int place = place_;
    place_ = -1;
    return ::close(place) == 0;
}

void OutputFile::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (place_ >= 0) {
        ::close(place_);
        place_ = -1;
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

void OutputTargets::add(const std::string& path, const StartDescriptors& started) {
    int descriptor = path == OutputFile::STANDARD_OUTPUT ? STDOUT_FILENO : -1;
    std::string resolved;
    if (descriptor < 0 && !follow_links(path, descriptor, resolved)) return;
    struct stat status {};
    if (descriptor >= 0) {
        // What the descriptor is open on, where the output would go.
        if (started.contains(descriptor) && fstat(descriptor, &status) == 0 &&
            S_ISREG(status.st_mode)) {
            targets_.push_back({path, "/proc/self/fd/" + std::to_string(descriptor), true,
                                status.st_dev, status.st_ino});
        }
        return;
    }
    if (stat(resolved.c_str(), &status) == 0) {
        if (S_ISREG(status.st_mode))
            targets_.push_back({path, resolved, true, status.st_dev, status.st_ino});
    } else if (errno == ENOENT) {
        targets_.push_back({path, resolved, false, 0, 0});
    }
}

const std::string* OutputTargets::clashing_with_file(const struct stat& status) const {
    for (const Target& target : targets_) {
        if (target.exists && status.st_dev == target.device && status.st_ino == target.inode)
            return &target.path;
    }
    return nullptr;
}

const std::string* OutputTargets::clashing_with_descriptor(int descriptor) const {
    struct stat status {};
    if (targets_.empty() || fstat(descriptor, &status) != 0) return nullptr;
    return clashing_with_file(status);
}

// By what the name leads to: the file a descriptor of this process is open on too (stat
// follows the links of /proc), or, for a missing input, the path where an output would go.
const std::string* OutputTargets::clashing_with(const std::string& input) const {
    if (targets_.empty()) return nullptr;
    struct stat status {};
    if (stat(input.c_str(), &status) == 0) return clashing_with_file(status);
    if (errno != ENOENT) return nullptr;
    std::string resolved;
    for (const Target& target : targets_) {
        if (target.exists) continue;
        int descriptor = -1;
        if (resolved.empty() && (!follow_links(input, descriptor, resolved) || descriptor >= 0))
            return nullptr;
        if (resolved == target.resolved) return &target.path;
    }
    return nullptr;
}

std::vector<OutputTargets::Existing> OutputTargets::existing() const {
    std::vector<Existing> files;
    for (const Target& target : targets_) {
        if (target.exists) files.push_back({&target.path, target.resolved});
    }
    return files;
}

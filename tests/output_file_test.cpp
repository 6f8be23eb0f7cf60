// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Files written whole or not at all: a new file, a replaced one, failures that leave the name
// as it was and no temporary behind, and names that are not regular files.
#include "companions/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support.h"

// The descriptors this test process syncs, by fsync itself: this definition stands in for the C
// library's, and passes the call on.
std::vector<int> synced;
extern "C" int fsync(int fd) {
    synced.push_back(fd);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::read_file;

// Writes text whole into path, as a program that started with the descriptors it has now.
bool write_all(const std::string& path, const std::string& text, int* error = nullptr) {
    const StartDescriptors started = StartDescriptors::now();
    OutputFile file(path, started);
    const bool done = file.write_whole([&](std::FILE* out) {
        std::fputs(text.c_str(), out);
        return true;  // a failed write must show in the commit
    });
    if (error != nullptr) *error = file.error();
    return done;
}

TEST(OutputFile, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    const test::TempDir dir;
    const std::string path = (dir.path() / "answer").string();
    // A new file is 0666 less the umask; what it holds is on the disk before its name.
    const mode_t mask = umask(027);
    synced.clear();
    const bool made = write_all(path, "first\n");
    umask(mask);
    ASSERT_TRUE(made);
    EXPECT_EQ(synced.size(), 1u);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_EQ(read_file(path), "first\n");
    fs::permissions(path, fs::perms(0640));
    ASSERT_TRUE(write_all(path, "second\n"));
    EXPECT_EQ(read_file(path), "second\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"answer"}));
}

TEST(OutputFile, ALinkKeepsNamingTheReplacedFile) {
    const test::TempDir dir;
    const fs::path target = dir.path() / "target";
    const fs::path link = dir.path() / "link";
    std::ofstream(target) << "old\n";
    fs::create_symlink(target, link);
    ASSERT_TRUE(write_all(link.string(), "new\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(target), "new\n");
}

TEST(OutputFile, AFailureLeavesTheNameAsItWas) {
    const test::TempDir dir;
    int error = 0;
    // A missing directory.
    EXPECT_FALSE(write_all((dir.path() / "missing" / "answer").string(), "x\n", &error));
    EXPECT_EQ(error, ENOENT);

    // A write past a file-size limit, with SIGXFSZ ignored so that the write reports EFBIG.
    const std::string path = (dir.path() / "answer").string();
    std::ofstream(path) << "old\n";
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = write_all(path, std::string(5000, '0') + "\n", &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(read_file(path), "old\n");

    // Given up before the end.
    {
        const StartDescriptors started = StartDescriptors::now();
        OutputFile file(path, started);
        ASSERT_TRUE(file.open());
        std::fputs("half", file.stream());
    }
    EXPECT_EQ(read_file(path), "old\n");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"answer"}));
}

TEST(OutputFile, ADanglingLinkGetsTheFileItNames) {
    const test::TempDir dir;
    const fs::path link = dir.path() / "link";
    fs::create_symlink("target", link);  // relative to the link's directory
    ASSERT_TRUE(write_all(link.string(), "new\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(dir.path() / "target"), "new\n");
    // A link into a directory that is not there fails as a redirection would.
    const fs::path nowhere = dir.path() / "nowhere";
    fs::create_symlink(dir.path() / "missing" / "target", nowhere);
    int error = 0;
    EXPECT_FALSE(write_all(nowhere.string(), "x\n", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(fs::is_symlink(nowhere));
}

// A name that resolves to one of the program's descriptors, by any path or a link, is written
// to that descriptor, after what it holds and where it stands (here opened to append), never
// replaced.
TEST(OutputFile, ANameOfAnOpenDescriptorIsWrittenThroughIt) {
    const test::TempDir dir;
    const std::string path = dir.write("out", "header\n");
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    const std::string number = std::to_string(fd);
    const fs::path link = dir.path() / "link";
    fs::create_symlink("/proc/thread-self/fd/" + number, link);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const std::vector<std::string> names = {
        "/proc/self/fd/" + number, "/dev/fd/" + number, "/proc/thread-self/fd/" + number,
        "/proc/" + std::to_string(getpid()) + "/task/" + std::to_string(getpid()) + "/fd/" + number,
        link.string()};
    std::string expected = "header\n";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(write_all(name, name + "\n"));
        expected += name + "\n";
    }
    ::close(fd);
    EXPECT_EQ(read_file(path), expected);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, not a new one renamed over it
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link", "out"}));
    // A descriptor that is not open cannot be written.
    int error = 0;
    EXPECT_FALSE(write_all("/dev/fd/" + number, "x\n", &error));
    EXPECT_EQ(error, EBADF);
}

// "-" and /dev/stdout are standard output, never a file of that name in the working
// directory, written after what the program's own stream holds for it and before what follows.
TEST(OutputFile, ADashIsStandardOutputAfterWhatItsStreamHolds) {
    const test::TempDir dir;
    const std::string path = dir.write("out", "");
    const fs::path was = fs::current_path();
    fs::current_path(dir.path());
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(saved, 0);
    ASSERT_GE(fd, 0);
    dup2(fd, STDOUT_FILENO);
    ::close(fd);
    bool written = true;
    for (const char* name : {"-", "/dev/stdout"}) {
        std::fputs("before\n", stdout);  // held in the stream's buffer
        written = write_all(name, std::string(name) + "\n") && written;
        std::fputs("after\n", stdout);
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    fs::current_path(was);
    EXPECT_TRUE(written);
    EXPECT_EQ(read_file(path), "before\n-\nafter\nbefore\n/dev/stdout\nafter\n");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out"}));
}

// A descriptor that was not open when the program started (one a library opened for itself,
// as MPI does) is no place for the answer: its name fails as a closed descriptor's does.
TEST(OutputFile, ADescriptorOpenedSinceTheStartIsNotWritten) {
    const test::TempDir dir;
    const std::string path = dir.write("library", "");
    const StartDescriptors started = StartDescriptors::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    for (const std::string& name :
         {"/dev/fd/" + std::to_string(fd), "/proc/thread-self/fd/" + std::to_string(fd)}) {
        SCOPED_TRACE(name);
        OutputFile file(name, started);
        EXPECT_FALSE(file.write_whole([](std::FILE* out) { return std::fputs("x\n", out) >= 0; }));
        EXPECT_EQ(file.error(), EBADF);
    }
    ::close(fd);
    EXPECT_EQ(read_file(path), "");
}

// What a redirection refuses, -o refuses too: as a user who may write the directory but not
// the file, even the user's own, the file stays as it was. One that user may write but does not own
// is written in place, keeping its owner. Run in a child process that takes another user's identity
// where the tests run as root.
TEST(OutputFile, AFileTheUserMayNotWriteIsNotReplaced) {
    const test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);  // writable by all, no sticky bit
    const std::string locked = dir.write("locked", "old\n");
    fs::permissions(locked, fs::perms(0444));
    const std::string shared = dir.write("shared", "old\n");
    fs::permissions(shared, fs::perms(0666));
    if (geteuid() == 0) {
        // The locked file is nobody's own, the shared one root's; the writes as nobody.
        ASSERT_EQ(chown(locked.c_str(), 65534, 65534), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
            int error = 0;
            if (write_all(locked, "new\n", &error) || error != EACCES) _exit(11);
            if (!write_all(shared, "new\n", &error)) _exit(12);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat owner {};
        ASSERT_EQ(stat(shared.c_str(), &owner), 0);
        EXPECT_EQ(owner.st_uid, 0u);
        EXPECT_EQ(read_file(shared), "new\n");
    } else {
        int error = 0;
        EXPECT_FALSE(write_all(locked, "new\n", &error));
        EXPECT_EQ(error, EACCES);
    }
    EXPECT_EQ(read_file(locked), "old\n");
    EXPECT_EQ(fs::status(locked).permissions(), fs::perms(0444));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"locked", "shared"}));
}

// Where it may, the program gives the new file the old one's owner and group, also where only
// the group differs from the user's own.
TEST(OutputFile, AReplacedFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const test::TempDir dir;
    for (const uid_t owner : {uid_t{65534}, uid_t{0}}) {
        SCOPED_TRACE(owner);
        const std::string path = dir.write("answer", "old\n");
        ASSERT_EQ(chown(path.c_str(), owner, 65534), 0);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        ASSERT_TRUE(write_all(path, "new\n"));
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);  // replaced
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, 65534u);
        EXPECT_EQ(read_file(path), "new\n");
    }
}

// Two files of the same inode number on two file systems are two files: an output on one is no
// input on the other. Two file systems of their own, seen by a child process alone, number
// their files alike.
TEST(OutputTargets, AFileIsItsDeviceAndItsInode) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can mount file systems of its own";
    const test::TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string one = (dir.path() / "one").string();
        const std::string two = (dir.path() / "two").string();
        if (mkdir(one.c_str(), 0700) != 0 || mkdir(two.c_str(), 0700) != 0 ||
            unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", one.c_str(), "tmpfs", 0, "size=64k") != 0 ||
            mount("tmpfs", two.c_str(), "tmpfs", 0, "size=64k") != 0) {
            _exit(10);
        }
        std::ofstream(one + "/image.pgm") << "P5\n";
        std::ofstream(two + "/answer.txt") << "old\n";
        struct stat a {};
        struct stat b {};
        if (stat((one + "/image.pgm").c_str(), &a) != 0 ||
            stat((two + "/answer.txt").c_str(), &b) != 0 || a.st_ino != b.st_ino ||
            a.st_dev == b.st_dev) {
            _exit(11);  // not the case this test is about
        }
        OutputTargets outputs;
        outputs.add(two + "/answer.txt", StartDescriptors::now());
        if (outputs.clashing_with(one + "/image.pgm") != nullptr) _exit(12);
        if (outputs.clashing_with(two + "/answer.txt") == nullptr) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

// The size limit of the process, for a block of a test: the limit taken away again and
// SIGXFSZ ignored meanwhile, so that a write past it fails with EFBIG.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*old_handler_)(int);
};

// Another user's file that this user may write is written in place: all of it, or, where a
// file-size limit or a full disk would stop the copy, none of it, the old content whole. Run
// as the user nobody in a child process, on a file system of 64 KiB of its own.
TEST(OutputFile, AFileWrittenInPlaceChangesWholeOrNotAtAll) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user's";
    const test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file system of its own, seen by this child alone.
        const std::string small = (dir.path() / "small").string();
        if (mkdir(small.c_str(), 0777) != 0 || unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0) {
            _exit(10);
        }
        const std::string shared = small + "/shared";
        std::ofstream(shared) << "old, longer\n";
        if (chmod(shared.c_str(), 0666) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(11);
        int error = 0;
        {
            const FileSizeLimit limit(100);
            if (write_all(shared, std::string(5000, '0') + "\n", &error) || error != EFBIG)
                _exit(12);
        }
        if (read_file(shared) != "old, longer\n") _exit(13);
        // 40 KiB fit the disk once, as the temporary, not twice.
        if (write_all(shared, std::string(40000, '0') + "\n", &error) || error != ENOSPC) _exit(14);
        if (read_file(shared) != "old, longer\n") _exit(15);
        if (!write_all(shared, "new\n")) _exit(16);
        if (read_file(shared) != "new\n" || names_in(small) != std::vector<std::string>{"shared"})
            _exit(17);
        struct stat owner {};
        if (stat(shared.c_str(), &owner) != 0 || owner.st_uid != 0) _exit(18);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

// A descriptor on a regular file gets the whole content or none: past the file-size limit
// nothing is written after what it holds.
TEST(OutputFile, ADescriptorOnAFileGetsTheWholeOrNothing) {
    const test::TempDir dir;
    const std::string path = dir.write("out", "header\n");
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    int error = 0;
    bool written = false;
    {
        const FileSizeLimit limit(1000);
        written = write_all("/dev/fd/" + std::to_string(fd), std::string(5000, '0') + "\n", &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(read_file(path), "header\n");
    EXPECT_TRUE(write_all("/dev/fd/" + std::to_string(fd), "line\n"));
    ::close(fd);
    EXPECT_EQ(read_file(path), "header\nline\n");
}

// An output is an input where both lead to one file: by a link, by a descriptor that the output
// names (or standard output) and a name of the input, or missing under one path.
TEST(OutputTargets, AnOutputIsAnInputByAnyNameOrDescriptor) {
    const test::TempDir dir;
    const std::string image = dir.write("a.pgm", "P5\n");
    const std::string other = dir.write("b.pgm", "P5\n");
    fs::create_symlink(image, dir.path() / "link.pgm");
    const int fd = ::open(image.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const StartDescriptors started = StartDescriptors::now();
    const std::string missing = (dir.path() / "missing.pgm").string();
    struct Case {
        std::string output;
        std::string input;
        bool clash;
    };
    const Case cases[] = {
        {image, image, true},
        {(dir.path() / "link.pgm").string(), image, true},
        {image, (dir.path() / "link.pgm").string(), true},
        {"/dev/fd/" + std::to_string(fd), image, true},
        {"/proc/self/fd/" + std::to_string(fd), (dir.path() / "link.pgm").string(), true},
        {image, "/dev/fd/" + std::to_string(fd), true},
        {missing, missing, true},
        {image, other, false},
        {"/dev/fd/" + std::to_string(fd), other, false},
        {"/dev/null", "/dev/null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output + " against " + c.input);
        OutputTargets outputs;
        outputs.add(c.output, started);
        const std::string* clash = outputs.clashing_with(c.input);
        EXPECT_EQ(clash != nullptr, c.clash);
        if (clash != nullptr) {
            EXPECT_EQ(*clash, c.output);
        }
    }
    // The same by a descriptor of the input.
    OutputTargets outputs;
    outputs.add(image, started);
    EXPECT_NE(outputs.clashing_with_descriptor(fd), nullptr);
    ::close(fd);
}

TEST(OutputFile, WhatIsNotARegularFileIsWrittenStraight) {
    int error = 0;
    EXPECT_FALSE(write_all("/dev/full", std::string(100000, '0') + "\n", &error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_TRUE(write_all("/dev/null", "x\n"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace

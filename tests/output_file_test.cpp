// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Files written whole or not at all: a new file, a replaced one, failures that leave the name
// as it was and no temporary behind, and names that are not regular files.
#include "output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support.h"

namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::read_file;

bool write_all(const std::string& path, const std::string& text, int* error = nullptr) {
    OutputFile file(path);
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
    ASSERT_TRUE(write_all(path, "first\n"));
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
        OutputFile file(path);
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

// A name of one of the program's descriptors, or a link to one, is written to that descriptor,
// after what it holds and where it stands (here opened to append), never replaced.
TEST(OutputFile, ANameOfAnOpenDescriptorIsWrittenThroughIt) {
    const test::TempDir dir;
    const std::string path = dir.write("out", "header\n");
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    const std::string number = std::to_string(fd);
    const fs::path link = dir.path() / "link";
    fs::create_symlink("/dev/fd/" + number, link);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    for (const std::string& name :
         {"/proc/self/fd/" + number, "/dev/fd/" + number, link.string()}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(write_all(name, name + "\n"));
    }
    ::close(fd);
    EXPECT_EQ(read_file(path), "header\n/proc/self/fd/" + number + "\n/dev/fd/" + number + "\n" +
                                   link.string() + "\n");
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, not a new one renamed over it
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link", "out"}));
    // A descriptor that is not open cannot be written.
    int error = 0;
    EXPECT_FALSE(write_all("/dev/fd/" + number, "x\n", &error));
    EXPECT_EQ(error, EBADF);
}

TEST(OutputFile, WhatIsNotARegularFileIsWrittenStraight) {
    int error = 0;
    EXPECT_FALSE(write_all("/dev/full", std::string(100000, '0') + "\n", &error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_TRUE(write_all("/dev/null", "x\n"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace

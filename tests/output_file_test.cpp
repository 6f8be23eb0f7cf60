// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Files written whole or not at all: a new file, a replaced one, failures that leave the name
// as it was and no temporary behind, and names that are not regular files.
#include "output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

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

TEST(OutputFile, WhatIsNotARegularFileIsWrittenStraight) {
    int error = 0;
    EXPECT_FALSE(write_all("/dev/full", std::string(100000, '0') + "\n", &error));
    EXPECT_EQ(error, ENOSPC);
    EXPECT_TRUE(write_all("/dev/null", "x\n"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace

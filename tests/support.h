// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Fixtures shared by the tests: literal images, temporary directories and a runner for the
// built binary.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "glyph.h"

namespace test {

// Rows drawn with '#' for ink (byte 0) and '.' for background (byte 255).
std::string raster(std::initializer_list<const char*> rows);

// A raw PGM file: "P5", the dimensions, 255, then the raster bytes as given.
std::string pgm(int width, int height, const std::string& raster_bytes);

// A 4 x 3 image whose glyphs are "0" (a dot) and "00" (a vertical pair).
std::string dot_and_pair();

// Glyphs from texts and back.
std::vector<Glyph> glyphs(const std::vector<std::string>& texts);
std::vector<std::string> texts(const std::vector<Glyph>& glyphs);

// A file's bytes, and the names in a directory, sorted.
std::string read_file(const std::filesystem::path& path);
std::vector<std::string> names_in(const std::filesystem::path& dir);

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes bytes to a file of this directory and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

// Where the program's standard output goes: a file that is read back, /dev/full, nowhere (the
// descriptor closed), or a pipe whose reader has gone.
enum class Stdout { Capture, DevFull, Closed, BrokenPipe };

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// What a run may write into any file, standard output and error included: far more than any
// test's program writes, so that a program gone wrong fails its test (a write past it fails)
// instead of filling the disk.
constexpr unsigned long OUTPUT_CAP = 16ul << 20;

struct RunOptions {
    Stdout stdout_mode = Stdout::Capture;
    std::string cwd;                  // empty: the test's own
    unsigned long memory_cap_mb = 0;  // address-space cap; 0: none (and none under sanitizers)
    unsigned long file_size_cap = OUTPUT_CAP;  // bytes a file may grow to
    std::string program;                       // empty: the built glyphrank
    std::vector<std::string> launcher;         // words before the program, such as mpirun's
    std::vector<std::string> environment;      // NAME=VALUE, before the test's own
    std::string stdin_path;                    // empty: /dev/null
};

// The words that run a program as the unprivileged user nobody where the tests run as root
// (util-linux's setpriv), and none where they do not.
std::vector<std::string> as_unprivileged_user();

// Whether memory_cap_mb takes effect: not under the sanitizers or a wrapper such as valgrind,
// which reserve far more address space than any cap.
bool memory_caps_apply();

// Runs the built glyphrank, through the command in GLYPHRANK_TEST_WRAPPER if that is set,
// with the given arguments (argv[0] is supplied). SIGPIPE and SIGXFSZ start with their default
// actions, whatever the test inherited, so that a program that does not handle them dies.
RunResult run_glyphrank(const std::vector<std::string>& args, const RunOptions& options = {});

// The same run, started now and waited for later, so that the test can act on it meanwhile;
// killed if it is never waited for.
class Running {
  public:
    Running(const std::vector<std::string>& args, const RunOptions& options);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // Whether the program has not ended yet.
    bool running();
    RunResult wait();

  private:
    TempDir streams_;
    std::string out_path_;
    std::string err_path_;
    pid_t pid_ = 0;
};

// The descriptors from 3 to `last` that this process does not hold, so that a program started
// from it does not hold them at its start either: make and dpkg-buildpackage hand their own
// down to what they run (make's jobserver pipe on 3 and 4).
std::vector<int> closed_descriptors(int last);

// The processes whose environment holds every one of the NAME=VALUE entries given.
std::vector<pid_t> processes_with(const std::vector<std::string>& variables);

}  // namespace test

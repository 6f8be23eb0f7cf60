// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Generated runs of the program: images with the header forms and faults a reader meets, lists
// that repeat and miss names, and ranks that mostly exist. Shared by the tests that compare the
// program with the model and with its MPI form.
#pragma once

#include <map>
#include <random>
#include <string>

#include "support.h"

namespace test {

struct GeneratedRun {
    std::map<std::string, std::string> files;  // every file that exists, by path
    std::string list;                          // the list's path
    std::string k;
    std::string min_area;
};

// Writes the images and the list of one run into dir; round keeps the names apart.
GeneratedRun generate_run(std::mt19937& random, const TempDir& dir, int round);

}  // namespace test

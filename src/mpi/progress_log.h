// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// glyphrank-mpi --progress: lines on standard error, from process 0 alone, of how far the job
// has come, at most every mpi_limits::PROGRESS_INTERVAL, and once when the work is done.
#pragma once

#include <cstdint>
#include <string>

#include "companions/progress.h"

class ProgressLog {
  public:
    // Says nothing where on is false: on every process but 0, and without --progress.
    ProgressLog(const Program& program, bool on);
    // What was handed out ("40 % of the list", "3000 names") and the images done, if a line is
    // due.
    void now(const std::string& handed, std::int64_t images);
    void done(std::int64_t images);

  private:
    void line(const std::string& handed, std::int64_t images);

    Progress progress_;
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/progress_log.h"

#include <cstdio>

#include "mpi/mpi_limits.h"

// Words the job's progress lines and hands them to a Progress object set up with the interval. now
// writes only if that object says a line is due; done does not ask, as the closing line should not
// depend on the interval.
ProgressLog::ProgressLog(const Program& program, bool on)
    : progress_(program, Progress::Style::Log, on, mpi_limits::PROGRESS_INTERVAL,
                std::chrono::milliseconds(0)) {}

void ProgressLog::line(const std::string& handed, std::int64_t images) {
    char seconds[32];
    // Rounds to whole seconds: 12.4 becomes "12 s".
    std::snprintf(seconds, sizeof seconds, "%.0f s", progress_.elapsed());
    progress_.report(handed + " handed out, " + std::to_string(images) +
                     (images == 1 ? " image" : " images") + " done, " + seconds);
}

void ProgressLog::now(const std::string& handed, std::int64_t images) {
    if (progress_.due()) line(handed, images);
}

void ProgressLog::done(std::int64_t images) {
    line("all of the list", images);
}

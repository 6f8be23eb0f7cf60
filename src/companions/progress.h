// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// How far a long run has come, said on standard error at most every so often and not before a
// while has passed: for a person at a terminal, one line written over and over and cleared at
// the end (glyphrank-show); for a batch job's log, a line each time (glyphrank-mpi --progress).
#pragma once

#include <chrono>
#include <string>

#include "companions/diagnostics.h"

class Progress {
  public:
    enum class Style { Terminal, Log };

    // Says nothing at all where on is false.
    Progress(const Program& program, Style style, bool on, std::chrono::milliseconds interval,
             std::chrono::milliseconds delay)
        : program_(program), style_(style), on_(on), interval_(interval), delay_(delay) {}

    // Whether a report is due now: the run has taken the delay, and the last report is an
    // interval old. A due report is taken as made.
    bool due();
    // "PROGRAM: text", in the style.
    void report(const std::string& text);
    // Clears the terminal's line where a report was written on it.
    void end();
    // Seconds since the start.
    double elapsed() const;

  private:
    using Clock = std::chrono::steady_clock;

    const Program& program_;
    Style style_;
    bool on_;
    std::chrono::milliseconds interval_;
    std::chrono::milliseconds delay_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shown_ = start_;
    bool shown_any_ = false;
};

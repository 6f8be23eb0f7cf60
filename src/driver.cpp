// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "driver.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <limits>

std::int32_t parse_int(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        magnitude = std::min(limit, magnitude * 10 + (*text - '0'));
        ++text;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool parse_arguments(int argc, char** argv, int first, Arguments& arguments) {
    if (argc - first < 3) return false;
    arguments.list = argv[first];
    arguments.rank = parse_int(argv[first + 1]);
    arguments.min_area = parse_int(argv[first + 2]);
    return true;
}

void ignore_output_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

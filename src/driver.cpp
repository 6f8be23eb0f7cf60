// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "driver.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <limits>
#include <string_view>

// Turns command-line words into a run's list name and numbers, spots misplaced options, and sets
// how failed output is reported. parse_arguments takes whatever parse_int makes of a word, so
// "12x" gives 12 and "x" gives 0 without complaint; only is_whole_number tells such words apart.
// Nothing is kept between calls but the process-wide signal settings.
std::int32_t parse_int(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    // Held in 64 bits because the negative limit, 2147483648, is one more than an int32_t can
    // hold.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        // Clamping at each digit keeps the product far inside 64 bits however long the text:
        // "9999999999" goes from 999999999 to 2147483647 and stays there.
        magnitude = std::min(limit, magnitude * 10 + (*text - '0'));
        ++text;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool is_whole_number(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '+' || *text == '-') ++text;
    // Without this, an empty text or a lone sign would pass.
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    while (std::isdigit(static_cast<unsigned char>(*text))) ++text;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    return *text == '\0';
}

const char* option_among(int argc, char** argv, int from, const struct option* long_options,
                         const char* short_options) {
    for (int i = from; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.size() > 2 && word.substr(0, 2) == "--") {
            // Without a '=', find gives npos and substr stops at the word's end.
            const std::string_view name = word.substr(2, word.find('=') - 2);
            for (const struct option* o = long_options; o->name != nullptr; ++o) {
                if (name == o->name) return argv[i];
            }
        } else if (word.size() >= 2 && word[0] == '-' &&
                   std::strchr(short_options, word[1]) != nullptr && word[1] != ':' &&
                   word[1] != '+') {
            // ':' and '+' are getopt's marks, not option letters. The size test keeps a lone "-",
            // standard input, from matching.
            return argv[i];
        }
    }
    return nullptr;
}

bool parse_arguments(int argc, char** argv, int first, Arguments& arguments) {
    // On false, arguments is left untouched.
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

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "arguments.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Where K or MIN_AREA (name) is not a whole number, what it reads as.
void note_number(const char* name, const char* text, std::int32_t read,
                 std::vector<std::string>& notes) {
    if (is_whole_number(text)) return;
    notes.push_back(std::string(name) + " '" + text + "' is not a whole number: it reads as " +
                    std::to_string(read) + ", as glyphrank reads it");
}

// Where an option before argv[first] took the word after it as its argument, the last such:
// "--png took r.txt"; empty where none did. A word taken so is one that LIST K MIN_AREA lack.
std::string last_word_taken(char** argv, int first, const option* long_options,
                            const char* short_options) {
    std::string taken;
    // Only words before first are looked at, and the word taken must lie there too, so argv[i + 1]
    // is never one of the positional arguments. A later match overwrites an earlier one.
    for (int i = 1; i + 1 < first; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") break;
        bool takes = false;
        // A word written --NAME=VALUE carries its argument itself, so it takes nothing from the
        // word after it.
        if (word.size() > 2 && word.substr(0, 2) == "--" &&
            word.find('=') == std::string_view::npos) {
            for (const option* o = long_options; o->name != nullptr; ++o) {
                if (word.substr(2) == o->name) takes = o->has_arg == required_argument;
            }
        } else if (word.size() == 2 && word[0] == '-') {
            // In getopt's string a colon after a letter marks an option with an argument: with
            // "o:v", -o takes the next word and -v does not.
            const char* letter = std::strchr(short_options, word[1]);
            takes = letter != nullptr && letter[1] == ':';
        }
        if (!takes) continue;
        taken = std::string(word) + " took " + argv[i + 1];
        // The word taken is stepped over, so that it is not itself looked up as an option, even
        // where it starts with a dash.
        ++i;
    }
    return taken;
}

}  // namespace

std::int32_t parse_int(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    // The magnitude is gathered without its sign in 64 bits, so the limit is one greater for a
    // negative number: 2147483648 against 2147483647.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        // Clamping at each digit keeps the product within ten times the limit plus nine, so no
        // number of digits can overflow 64 bits. "9999999999" is 999999999 after nine digits, and
        // the tenth would make it 9999999999, which becomes 2147483647.
        magnitude = std::min(limit, magnitude * 10 + (*text - '0'));
        ++text;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool is_whole_number(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '+' || *text == '-') ++text;
    // At least one digit is required: an empty text or a lone "-" fails here, though parse_int
    // reads both as 0.
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    while (std::isdigit(static_cast<unsigned char>(*text))) ++text;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    // Anything left after the digits and blanks fails the text: "12 " passes, while "12x" and "1
    // 2" stop at the 'x' and the '2'.
    return *text == '\0';
}

const char* option_among(int argc, char** argv, int from, const option* long_options,
                         const char* short_options) {
    for (int i = from; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.size() > 2 && word.substr(0, 2) == "--") {
            // For "--png=x" the '=' is at 5, so the name is the 3 characters "png". Without an '='
            // the count is npos - 2, which substr cuts to the rest of the word.
            const std::string_view name = word.substr(2, word.find('=') - 2);
            for (const option* o = long_options; o->name != nullptr; ++o) {
                if (name == o->name) return argv[i];
            }
        } else if (word.size() >= 2 && word[0] == '-' &&
                   std::strchr(short_options, word[1]) != nullptr && word[1] != ':' &&
                   word[1] != '+') {
            // A lone "-" is too short to get here, and a negative number such as "-5" does so only
            // where '5' is an option letter. ':' and '+' are getopt's own marks in the string, not
            // letters.
            return argv[i];
        }
    }
    return nullptr;
}

bool parse_arguments(int argc, char** argv, int first, Arguments& arguments) {
    // On false, arguments is left as it was.
    if (argc - first < 3) return false;
    arguments.list = argv[first];
    arguments.rank = parse_int(argv[first + 1]);
    arguments.min_area = parse_int(argv[first + 2]);
    return true;
}

ArgumentsRead read_arguments(int argc, char** argv, int first, const option* long_options,
                             const char* short_options, Arguments& arguments) {
    ArgumentsRead read;
    if (!parse_arguments(argc, argv, first, arguments)) {
        read.usage_error = "expected LIST K MIN_AREA";
        // When a positional argument is lacking, the likely cause is an option that swallowed it,
        // so the message names that option and word.
        const std::string taken = last_word_taken(argv, first, long_options, short_options);
        if (!taken.empty()) read.usage_error += " (" + taken + " as its argument)";
        return read;
    }
    // The search starts after the three positional words, so a LIST or a number that looks like an
    // option is not refused. Other extra words pass without a message.
    if (const char* late = option_among(argc, argv, first + 3, long_options, short_options)) {
        read.usage_error =
            std::string(late) + " comes after LIST K MIN_AREA: options go before them";
        return read;
    }
    // parse_arguments has succeeded by now, so both words exist and the values quoted in the notes
    // are those the run will use.
    note_number("K", argv[first + 1], arguments.rank, read.notes);
    note_number("MIN_AREA", argv[first + 2], arguments.min_area, read.notes);
    if (arguments.list == "-") arguments.list = "/dev/stdin";
    return read;
}

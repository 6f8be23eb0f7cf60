// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The row scan's targets, each that this processor runs (the twin of AVX-512 on any): bytes to
// bits against a byte loop and the runs of a row's words against a bit loop, on pieces of every
// length and density; and the choice of a target by GLYPHRANK_ISA, for every target and every
// feature it needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scan/kernels.h"
#include "scan/targets.h"

namespace {

// The targets that can run here.
std::vector<const ScanTarget*> runnable_targets() {
    std::vector<const ScanTarget*> runnable;
    for (const ScanTarget* target : scan_targets()) {
        if (supports(processor_features(), *target)) runnable.push_back(target);
    }
    return runnable;
}

// Bytes of a row: ink (0) with the chance density of 4, other bytes anything else.
std::vector<std::uint8_t> random_bytes(std::mt19937& random, std::size_t count, unsigned density) {
    std::vector<std::uint8_t> bytes(count + SCAN_BLOCK, 0x55);  // what the scan may read past
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = random() % 4 < density ? 0 : static_cast<std::uint8_t>(1 + random() % 255);
    }
    return bytes;
}

// Every target supported here, by name, in the test's output: which paths this run tested.
TEST(ScanTargets, SayWhichRunHere) {
    std::string names;
    for (const ScanTarget* target : runnable_targets()) names += std::string(" ") + target->name;
    RecordProperty("targets", names);
    std::printf("row scan targets tested here:%s (processor: %s)\n", names.c_str(),
                feature_names(processor_features()).c_str());
    EXPECT_FALSE(runnable_targets().empty());
}

// The features as asked here against libgcc's own asking, which looks at the system's saving
// of the wide registers too; and the wide targets need that saving, whatever the processor has.
TEST(ScanTargets, KnowWhatTheProcessorOffers) {
#if defined(__x86_64__)
    const Features have = processor_features();
    __builtin_cpu_init();
    const struct {
        Feature feature;
        bool libgcc;
    } asked[] = {{SSE2, __builtin_cpu_supports("sse2") != 0},
                 {POPCNT, __builtin_cpu_supports("popcnt") != 0},
                 {BMI1, __builtin_cpu_supports("bmi") != 0},
                 {AVX2, __builtin_cpu_supports("avx2") != 0},
                 {AVX512F, __builtin_cpu_supports("avx512f") != 0},
                 {AVX512BW, __builtin_cpu_supports("avx512bw") != 0},
                 {AVX512VL, __builtin_cpu_supports("avx512vl") != 0},
                 {AVX512VBMI2, __builtin_cpu_supports("avx512vbmi2") != 0}};
    for (const auto& [feature, libgcc] : asked) {
        // libgcc leaves out what the system does not save; this unit keeps the two apart.
        const bool saved = (feature & (AVX512F | AVX512BW | AVX512VL | AVX512VBMI2)) != 0
                               ? (have & ZMM_STATE) != 0
                           : feature == AVX2 ? (have & YMM_STATE) != 0
                                             : true;
        EXPECT_EQ((have & feature) != 0 && saved, libgcc) << feature_names(feature);
    }
#endif
    for (const ScanTarget* target : scan_targets()) {
        const std::string name = target->name;
        if (name == "avx2") {
            EXPECT_NE(target->needs & YMM_STATE, 0u);
        }
        if (name == "avx512") {
            EXPECT_EQ(target->needs & (YMM_STATE | ZMM_STATE), YMM_STATE | ZMM_STATE);
        }
    }
}

// A row given in pieces that start anywhere in a word, appended to a plain sink after bits
// already there: the bits of each target are those of a byte loop, the bits before them kept,
// those past them clear, and the ink noted is theirs.
TEST(ScanTargets, TurnBytesIntoTheBitsOfAByteLoop) {
    for (const ScanTarget* target : runnable_targets()) {
        SCOPED_TRACE(target->name);
        std::mt19937 random(21);
        for (int round = 0; round < 400; ++round) {
            const auto width = static_cast<std::int32_t>(1 + random() % 700);
            const std::vector<std::uint8_t> bytes = random_bytes(random, width, random() % 5);
            const auto before = static_cast<std::int64_t>(random() % 130);
            // Set bits before the row and past it, as another row's and a stale image's.
            std::vector<std::uint64_t> words(static_cast<std::size_t>((before + width) / 64 + 2),
                                             ~std::uint64_t{0});
            BitSink sink{words.data(), before};
            // Pieces of a row, as the reader's chunks cut it.
            for (std::int32_t at = 0; at < width;) {
                const auto piece = std::min<std::int32_t>(width - at, 1 + random() % 200);
                target->bytes_to_bits(sink, bytes.data() + at, piece);
                at += piece;
            }
            ASSERT_EQ(sink.end, before + width);
            const auto bit = [&](std::int64_t i) {
                return (words[static_cast<std::size_t>(i / 64)] >> (i % 64) & 1) != 0;
            };
            bool any = false;
            for (std::int64_t i = 0; i < before; ++i) ASSERT_TRUE(bit(i)) << "before, " << i;
            for (std::int32_t x = 0; x < width; ++x) {
                const bool ink = bytes[static_cast<std::size_t>(x)] == 0;
                ASSERT_EQ(bit(before + x), ink) << "round " << round << ", column " << x;
                any = any || ink;
            }
            EXPECT_EQ(sink.ink != 0, any);
            const std::int64_t word_end = (sink.end + 63) / 64 * 64;
            for (std::int64_t i = sink.end; i < word_end; ++i)
                ASSERT_FALSE(bit(i)) << "past, " << i;
        }
    }
}

// The runs of a row's words from `first` on, less drop, by a plain bit loop.
std::vector<RowRun> runs_by_bits(const std::vector<std::uint64_t>& words, std::size_t first,
                                 std::size_t last, std::uint64_t drop, std::int32_t held,
                                 bool& open) {
    std::vector<RowRun> runs;
    const auto bit = [&](std::int64_t x) {
        const auto word = static_cast<std::size_t>(x / 64);
        std::uint64_t value = words[word];
        if (word == first) value &= ~drop;
        return (value >> (x % 64) & 1) != 0;
    };
    const auto begin = static_cast<std::int64_t>(64 * first);
    const auto end = static_cast<std::int64_t>(64 * last);
    for (std::int64_t x = begin; x < end; ++x) {
        if (!bit(x) || (x > begin && bit(x - 1))) continue;
        std::int64_t stop = x;
        while (stop < end && bit(stop)) ++stop;
        runs.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(stop)});
    }
    open = !runs.empty() && runs.back().end == end && end < held;
    if (!runs.empty() && runs.back().end == end && !open) runs.back().end = held;
    return runs;
}

// Words of every density, a piece of them from any word, dropping the start of the first: the
// runs of each target are those of a bit loop, and so is the open run at the piece's end.
TEST(ScanTargets, FindTheRunsOfABitLoop) {
    for (const ScanTarget* target : runnable_targets()) {
        SCOPED_TRACE(target->name);
        std::mt19937_64 random(22);
        std::vector<RowRun> runs;  // one buffer for all, as the labeling keeps it
        for (int round = 0; round < 3000; ++round) {
            const std::size_t count = 1 + random() % 40;
            const auto held = static_cast<std::int32_t>(64 * count - random() % 64);
            std::vector<std::uint64_t> words(count);
            // One kind for all words, or (6) a kind a word: blank words among whole ones, where
            // runs end at a word's start.
            const int density = static_cast<int>(random() % 7);
            for (std::uint64_t& word : words) {
                switch (density == 6 ? static_cast<int>(random() % 6) : density) {
                    case 0:
                        word = 0;
                        break;
                    case 1:
                        word = random() & random() & random();
                        break;
                    case 2:
                        word = random();
                        break;  // runs of one or two, 32 changes
                    case 3:
                        word = random() | random();
                        break;
                    case 4:
                        word = ~std::uint64_t{0};
                        break;
                    default:
                        word = 0x5555555555555555ULL << (random() % 2);
                        break;  // 64
                }
            }
            if (held % 64 != 0) words.back() &= (std::uint64_t{1} << (held % 64)) - 1;
            const std::size_t first = random() % count;
            const std::size_t last = first + 1 + random() % (count - first);
            const std::uint64_t drop =
                round % 3 == 0 ? (std::uint64_t{1} << (random() % 64)) - 1 : 0;
            bool expected_open = false;
            const std::vector<RowRun> expected =
                runs_by_bits(words, first, last, drop, held, expected_open);
            bool open = false;
            const std::size_t found =
                target->runs_of_words(words.data(), first, last, drop, held, runs, open);
            ASSERT_EQ(found, expected.size()) << "round " << round;
            ASSERT_EQ(open, expected_open) << "round " << round;
            for (std::size_t i = 0; i < found; ++i) {
                ASSERT_EQ(runs[i].first, expected[i].first) << "round " << round << ", run " << i;
                if (i + 1 < found || !open) {
                    ASSERT_EQ(runs[i].end, expected[i].end) << "round " << round << ", run " << i;
                }
            }
        }
    }
}

// Rows whose changes come in a rush after a few, each into a run buffer of its own that starts
// empty: every target grows the buffer before its stores reach past it (a store of 16 places
// at a time may land 15 places past the changes of a word). Out of bounds, the sanitizers of
// the debug build see it.
TEST(ScanTargets, GrowTheRunBufferAheadOfEveryStore) {
    for (const ScanTarget* target : runnable_targets()) {
        SCOPED_TRACE(target->name);
        // Pieces of every word alternating, the most runs words can hold: the buffer grows to
        // just what they need.
        for (std::size_t count = 1; count <= 9; ++count) {
            const std::vector<std::uint64_t> words(count, 0x5555555555555555ULL);
            std::vector<RowRun> runs;
            bool open = false;
            const auto held = static_cast<std::int32_t>(64 * count);
            ASSERT_EQ(target->runs_of_words(words.data(), 0, count, 0, held, runs, open),
                      32 * count);
            ASSERT_EQ(runs[32 * count - 1].first, held - 2);
        }
        for (int head = 0; head <= 32; head += 4) {
            // Ink at 1, 3, ... (head runs), then every other pixel of words 1 to 4.
            std::vector<std::uint64_t> words(6, 0);
            for (int i = 0; i < head; ++i) words[0] |= std::uint64_t{1} << (2 * i + 1);
            for (std::size_t w = 1; w <= 4; ++w) words[w] = 0x5555555555555555ULL;
            std::vector<RowRun> runs;
            bool open = false;
            bool expected_open = false;
            const std::vector<RowRun> expected = runs_by_bits(words, 0, 6, 0, 384, expected_open);
            const std::size_t found = target->runs_of_words(words.data(), 0, 6, 0, 384, runs, open);
            ASSERT_EQ(found, expected.size()) << head;
            for (std::size_t i = 0; i < found; ++i) {
                ASSERT_EQ(runs[i].first, expected[i].first) << head << ", run " << i;
                ASSERT_EQ(runs[i].end, expected[i].end) << head << ", run " << i;
            }
        }
    }
}

// The choice by name, for every target: its name with exactly the features it needs, and not
// with any one of them missing; an unknown name; and with none asked, the first supported that
// is not taken by name only.
TEST(ScanTargets, AreChosenByNameOnlyWhereTheyRun) {
    Features all = 0;
    for (const ScanTarget* target : scan_targets()) all |= target->needs;
    for (const ScanTarget* target : scan_targets()) {
        SCOPED_TRACE(target->name);
        const ScanChoice fits = choose_scan_target(target->name, target->needs);
        EXPECT_EQ(fits.target, target);
        EXPECT_EQ(fits.error, "");
        for (Features feature = 1; feature != 0 && feature <= target->needs; feature <<= 1) {
            if ((target->needs & feature) == 0) continue;
            const ScanChoice lacking = choose_scan_target(target->name, all & ~feature);
            EXPECT_EQ(lacking.target, nullptr) << feature_names(feature);
            EXPECT_EQ(lacking.error, std::string("GLYPHRANK_ISA=") + target->name +
                                         ": this processor lacks " + feature_names(feature));
        }
        // With every feature, the best is the first not taken by name only.
        const ScanChoice best = choose_scan_target(nullptr, all);
        EXPECT_FALSE(best.target->asked_only);
        EXPECT_EQ(best.target, scan_targets().front());
    }
    const ScanChoice unknown = choose_scan_target("avx3", all);
    EXPECT_EQ(unknown.target, nullptr);
    EXPECT_EQ(unknown.error.rfind("GLYPHRANK_ISA=avx3: no such row scan in this build (", 0), 0u);
    // With no feature at all, the portable one; an empty name asks for nothing.
    EXPECT_STREQ(choose_scan_target(nullptr, 0).target->name, "portable");
    EXPECT_STREQ(choose_scan_target("", 0).target->name, "portable");
    // This run's: as GLYPHRANK_ISA asks (CI runs every suite under each target).
    const ScanChoice& chosen = scan_choice();
    EXPECT_EQ(chosen.error, "");
    const char* asked = std::getenv("GLYPHRANK_ISA");
    if (asked != nullptr && *asked != '\0') {
        EXPECT_STREQ(scan_target().name, asked);
    }
    std::printf("this run's row scan: %s\n", scan_target().name);
}

}  // namespace

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The AVX-512 target's twin: the kernels of avx512_kernel.h built against plain C++ versions of
// the instructions they use, each a few lines, so that every test runs through the AVX-512
// logic on any processor (about five times slower). Only in the tests' builds
// (GLYPHRANK_SCAN_TWIN), and taken only when GLYPHRANK_ISA names it.
//
// A vector is 16 lanes of 32 bits, and its bytes are those of the lanes from the lowest,
// each lane's from its low byte, as the processor lays them out: byte i of a load is byte i of
// memory on either byte order. A store writes the lanes as the host's own 32-bit numbers, which
// is what the kernels store.
#include <array>
#include <cstring>

#include "scan/kernels.h"
#include "scan/targets.h"

#define GLYPHRANK_AVX512_KERNEL
#include "scan/avx512_kernel.h"

namespace {

struct TwinOps {
    struct V {
        std::array<std::uint32_t, 16> lane;
        std::uint8_t byte(int i) const {
            return static_cast<std::uint8_t>(lane[static_cast<std::size_t>(i / 4)] >> 8 * (i % 4));
        }
        void set_byte(int i, std::uint8_t value) {
            std::uint32_t& at = lane[static_cast<std::size_t>(i / 4)];
            const int shift = 8 * (i % 4);
            at = (at & ~(std::uint32_t{0xff} << shift)) | std::uint32_t{value} << shift;
        }
    };
    struct H {
        std::array<std::uint8_t, 16> byte;
    };

    static V loadu(const void* at) {
        V v{};
        const auto* bytes = static_cast<const std::uint8_t*>(at);
        for (int i = 0; i < 64; ++i) v.set_byte(i, bytes[i]);
        return v;
    }
    // The 64-bit lanes that the mask selects, their bytes as they lie; zero elsewhere.
    static V maskz_loadu_epi64(std::uint8_t lanes, const void* at) {
        V v{};
        const auto* bytes = static_cast<const std::uint8_t*>(at);
        for (int i = 0; i < 64; ++i) {
            if ((lanes >> (i / 8) & 1) != 0) v.set_byte(i, bytes[i]);
        }
        return v;
    }
    static void storeu(void* at, const V& v) { std::memcpy(at, v.lane.data(), sizeof v.lane); }
    static V setzero() { return V{}; }
    static V set1_epi32(std::int32_t value) {
        V v{};
        v.lane.fill(static_cast<std::uint32_t>(value));
        return v;
    }
    static std::uint64_t cmpeq_epi8_mask(const V& a, const V& b) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 64; ++i) {
            if (a.byte(i) == b.byte(i)) mask |= std::uint64_t{1} << i;
        }
        return mask;
    }
    // Bit k set where the 64-bit lanes k of a and b share a set bit.
    static std::uint32_t test_epi64_mask(const V& a, const V& b) {
        std::uint32_t mask = 0;
        for (int i = 0; i < 64; ++i) {
            if ((a.byte(i) & b.byte(i)) != 0) mask |= 1u << (i / 8);
        }
        return mask;
    }
    // The bytes that the mask selects, in order, from byte 0 on; zero after them.
    static V maskz_compress_epi8(std::uint64_t mask, const V& v) {
        V packed{};
        int to = 0;
        for (int i = 0; i < 64; ++i) {
            if ((mask >> i & 1) != 0) packed.set_byte(to++, v.byte(i));
        }
        return packed;
    }
    static V add_epi32(const V& a, const V& b) {
        V sum{};
        for (std::size_t i = 0; i < 16; ++i) sum.lane[i] = a.lane[i] + b.lane[i];
        return sum;
    }
    static V cvtepu8_epi32(const H& h) {
        V wide{};
        for (std::size_t i = 0; i < 16; ++i) wide.lane[i] = h.byte[i];
        return wide;
    }
    static H castsi512_si128(const V& v) { return extracti32x4_epi32<0>(v); }
    template <int N>
    static H extracti32x4_epi32(const V& v) {
        H h{};
        for (int i = 0; i < 16; ++i) h.byte[static_cast<std::size_t>(i)] = v.byte(16 * N + i);
        return h;
    }
};

using Kernels = Avx512Kernels<TwinOps>;

void bytes_to_bits(BitSink& sink, const std::uint8_t* bytes, std::int32_t count) {
    scan::bytes_to_bits<Kernels>(sink, bytes, count);
}

std::size_t runs_of_words(const std::uint64_t* words, std::size_t first, std::size_t last,
                          std::uint64_t drop, std::int32_t held, std::vector<RowRun>& runs,
                          bool& open) {
    return Kernels::runs_of_words(words, first, last, drop, held, runs, open);
}

}  // namespace

const ScanTarget AVX512_TWIN_TARGET = {"avx512-twin", 0, true, bytes_to_bits, runs_of_words};

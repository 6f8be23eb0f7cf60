// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The AVX-512 target (F, BW, VL, VBMI2): the kernels of avx512_kernel.h on the processor's own
// instructions. VPCOMPRESSB is used in its register form and stored plainly: its form that
// stores to memory is slower on the processors measured.
//
// As in avx2.cpp, the unit's functions carry the target themselves, not a flag for the unit.
// GCC 12 takes the vector that some intrinsics start from, left undefined on purpose, for an
// uninitialised one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "scan/kernels.h"
#include "scan/targets.h"

#define GLYPHRANK_AVX512 gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,popcnt")
#define GLYPHRANK_AVX512_KERNEL GLYPHRANK_AVX512
#include "scan/avx512_kernel.h"

namespace {

// The instructions, under the names the kernels use.
struct Avx512Ops {
    using V = __m512i;
    using H = __m128i;
    [[GLYPHRANK_AVX512]] static V loadu(const void* at) { return _mm512_loadu_si512(at); }
    [[GLYPHRANK_AVX512]] static V maskz_loadu_epi64(std::uint8_t lanes, const void* at) {
        return _mm512_maskz_loadu_epi64(lanes, at);
    }
    [[GLYPHRANK_AVX512]] static void storeu(void* at, V v) { _mm512_storeu_si512(at, v); }
    [[GLYPHRANK_AVX512]] static V setzero() { return _mm512_setzero_si512(); }
    [[GLYPHRANK_AVX512]] static V set1_epi32(std::int32_t value) {
        return _mm512_set1_epi32(value);
    }
    [[GLYPHRANK_AVX512]] static std::uint64_t cmpeq_epi8_mask(V a, V b) {
        return _mm512_cmpeq_epi8_mask(a, b);
    }
    [[GLYPHRANK_AVX512]] static std::uint32_t test_epi64_mask(V a, V b) {
        return _mm512_test_epi64_mask(a, b);
    }
    [[GLYPHRANK_AVX512]] static V maskz_compress_epi8(std::uint64_t mask, V v) {
        return _mm512_maskz_compress_epi8(mask, v);
    }
    [[GLYPHRANK_AVX512]] static V add_epi32(V a, V b) { return _mm512_add_epi32(a, b); }
    [[GLYPHRANK_AVX512]] static V cvtepu8_epi32(H h) { return _mm512_cvtepu8_epi32(h); }
    [[GLYPHRANK_AVX512]] static H castsi512_si128(V v) { return _mm512_castsi512_si128(v); }
    template <int N>
    [[GLYPHRANK_AVX512]] static H extracti32x4_epi32(V v) {
        return _mm512_extracti32x4_epi32(v, N);
    }
};

using Kernels = Avx512Kernels<Avx512Ops>;

[[GLYPHRANK_AVX512]] void bytes_to_bits(BitSink& sink, const std::uint8_t* bytes,
                                        std::int32_t count) {
    scan::bytes_to_bits<Kernels>(sink, bytes, count);
}

[[GLYPHRANK_AVX512]] std::size_t runs_of_words(const std::uint64_t* words, std::size_t first,
                                               std::size_t last, std::uint64_t drop,
                                               std::int32_t held, std::vector<RowRun>& runs,
                                               bool& open) {
    return Kernels::runs_of_words(words, first, last, drop, held, runs, open);
}

}  // namespace

const ScanTarget AVX512_TARGET = {
    "avx512", AVX512F | AVX512BW | AVX512VL | AVX512VBMI2 | BMI1 | POPCNT | YMM_STATE | ZMM_STATE,
    false, bytes_to_bits, runs_of_words};

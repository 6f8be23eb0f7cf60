// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "scan/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The registers the system saves, as XGETBV tells where the processor has it (OSXSAVE).
std::uint64_t saved_registers() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return std::uint64_t{high} << 32 | low;
}

Features detect() {
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return 0;
    Features features = 0;
    if ((d & (1u << 26)) != 0) features |= SSE2;
    if ((c & (1u << 23)) != 0) features |= POPCNT;
    if ((c & (1u << 27)) != 0) {  // OSXSAVE: XGETBV may be asked
        const std::uint64_t saved = saved_registers();
        // The SSE and AVX state (bits 1, 2), and the masks and both halves of the 512-bit
        // registers (bits 5, 6, 7).
        if ((saved & 0x6) == 0x6) features |= YMM_STATE;
        if ((saved & 0xe6) == 0xe6) features |= ZMM_STATE;
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) {
        if ((b & (1u << 3)) != 0) features |= BMI1;
        if ((b & (1u << 5)) != 0) features |= AVX2;
        if ((b & (1u << 16)) != 0) features |= AVX512F;
        if ((b & (1u << 30)) != 0) features |= AVX512BW;
        if ((b & (1u << 31)) != 0) features |= AVX512VL;
        if ((c & (1u << 6)) != 0) features |= AVX512VBMI2;
    }
    return features;
}
#else
Features detect() {
    return 0;
}
#endif

}  // namespace

Features processor_features() {
    static const Features detected = detect();
    return detected;
}

std::string feature_names(Features features) {
    static constexpr struct {
        Feature feature;
        const char* name;
    } NAMES[] = {{SSE2, "sse2"},          {POPCNT, "popcnt"},           {BMI1, "bmi1"},
                 {AVX2, "avx2"},          {AVX512F, "avx512f"},         {AVX512BW, "avx512bw"},
                 {AVX512VL, "avx512vl"},  {AVX512VBMI2, "avx512vbmi2"}, {YMM_STATE, "ymm-state"},
                 {ZMM_STATE, "zmm-state"}};
    std::string names;
    for (const auto& [feature, name] : NAMES) {
        if ((features & feature) == 0) continue;
        if (!names.empty()) names += ' ';
        names += name;
    }
    return names;
}

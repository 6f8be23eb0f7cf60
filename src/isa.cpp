// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "isa.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "row_scan.h"

// Settles which instruction set the scans use. The build's macros and a processor check set the
// ceiling, and chosen_isa() lets the environment lower it by matching the text against isa_name().
Isa best_isa() {
#if defined(GLYPHRANK_HAS_AVX2)
    if (avx2_available()) return Isa::Avx2;
#endif
#if defined(GLYPHRANK_HAS_SSE2)
    return Isa::Sse2;
#else
    return Isa::Portable;
#endif
}

const char* isa_name(Isa isa) {
    switch (isa) {
        case Isa::Portable:
            return "portable";
        case Isa::Sse2:
            return "sse2";
        case Isa::Avx2:
            return "avx2";
    }
    return "portable";
}

Isa chosen_isa() {
    static const Isa chosen = [] {
        const Isa best = best_isa();
        const char* asked = std::getenv("GLYPHRANK_ISA");
        if (asked == nullptr) return best;
        for (const Isa isa : {Isa::Portable, Isa::Sse2, Isa::Avx2}) {
            // The enum runs from lowest to highest, so with best at Sse2, "avx2" fails the
            // comparison and best is returned.
            if (std::strcmp(asked, isa_name(isa)) == 0 && isa <= best) return isa;
        }
        return best;
    }();
    return chosen;
}

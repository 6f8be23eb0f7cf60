// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The row scan targets of this build, in order of preference, a line each: SCAN_TARGET(NAME)
// for the ScanTarget that a unit of its own defines under NAME. Included where the targets are
// declared (targets.h, which every target's unit includes, so that the compiler checks each
// definition against its declaration) and where the registry lists them (targets.cpp), with
// SCAN_TARGET defined for each. A new target is its unit, a line here and a line of the build.
// No include guard: it is read once for each use.
#if defined(GLYPHRANK_SCAN_X86)
SCAN_TARGET(AVX512_TARGET)
SCAN_TARGET(AVX2_TARGET)
SCAN_TARGET(SSE2_TARGET)
#endif
SCAN_TARGET(PORTABLE_TARGET)
#if defined(GLYPHRANK_SCAN_TWIN)
SCAN_TARGET(AVX512_TWIN_TARGET)
#endif

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Prints the row scan targets of this build that this processor runs, one name a line, the
// preferred first: what bench/run.sh times one by one (GLYPHRANK_ISA=NAME).
#include <cstdio>

#include "scan/targets.h"

int main() {
    for (const ScanTarget* target : scan_targets()) {
        if (supports(processor_features(), *target)) std::printf("%s\n", target->name);
    }
    return std::fflush(stdout) == 0 ? 0 : 2;
}

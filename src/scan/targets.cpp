// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "scan/targets.h"

#include <cstdlib>
#include <cstring>

// Each target's unit defines its own.
extern const ScanTarget PORTABLE_TARGET;
#if defined(GLYPHRANK_SCAN_X86)
extern const ScanTarget SSE2_TARGET;
extern const ScanTarget AVX2_TARGET;
extern const ScanTarget AVX512_TARGET;
#endif
#if defined(GLYPHRANK_SCAN_TWIN)
extern const ScanTarget AVX512_TWIN_TARGET;
#endif

namespace {

// Order decides the default: the first supported entry not reserved for asking wins. The portable
// entry needs no features, so anything listed after it is reached only by name.
const ScanTarget* const TARGETS[] = {
#if defined(GLYPHRANK_SCAN_X86)
    &AVX512_TARGET,      &AVX2_TARGET, &SSE2_TARGET,
#endif
    &PORTABLE_TARGET,
#if defined(GLYPHRANK_SCAN_TWIN)
    &AVX512_TWIN_TARGET,
#endif
};

std::string target_names() {
    std::string names;
    for (const ScanTarget* target : TARGETS) {
        if (!names.empty()) names += ", ";
        names += target->name;
    }
    return names;
}

}  // namespace

std::span<const ScanTarget* const> scan_targets() {
    // The span views a static array, so it stays valid for the whole run.
    return TARGETS;
}

ScanChoice choose_scan_target(const char* asked, Features have) {
    if (asked == nullptr || *asked == '\0') {
        for (const ScanTarget* target : TARGETS) {
            // Reserved targets are skipped even where supported, as the twin is, whose needs are
            // 0.
            if (!target->asked_only && supports(have, *target)) return {target, {}};
        }
        return {&PORTABLE_TARGET, {}};  // needs nothing: never reached
    }
    for (const ScanTarget* target : TARGETS) {
        // Names must match exactly, case included.
        if (std::strcmp(asked, target->name) != 0) continue;
        if (supports(have, *target)) return {target, {}};
        // The mask leaves just the features that are missing: sse2 asked for with have = 0 reports
        // "lacks sse2".
        return {nullptr, std::string("GLYPHRANK_ISA=") + asked + ": this processor lacks " +
                             feature_names(target->needs & ~have)};
    }
    return {nullptr, std::string("GLYPHRANK_ISA=") + asked + ": no such row scan in this build (" +
                         target_names() + ")"};
}

const ScanChoice& scan_choice() {
    // Initialised on the first call, so later changes to GLYPHRANK_ISA have no effect.
    static const ScanChoice chosen =
        choose_scan_target(std::getenv("GLYPHRANK_ISA"), processor_features());
    return chosen;
}

const ScanTarget& scan_target() {
    // A failed choice has a null target; choosing again with no name cannot fail, since the
    // portable entry suits any processor.
    static const ScanTarget& target =
        scan_choice().target != nullptr ? *scan_choice().target
                                        : *choose_scan_target(nullptr, processor_features()).target;
    return target;
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "scan/targets.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

// Holds the build's row scan targets in order of preference and picks one, by exact name or as the
// first that fits the processor. The pick from GLYPHRANK_ISA is made on first use and kept, so
// later changes to the environment have no effect. A failed pick is a null target with a message.
const ScanTarget* const TARGETS[] = {
#define SCAN_TARGET(name) &name,
#include "scan/target_list.h"
#undef SCAN_TARGET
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
    return TARGETS;
}

ScanChoice choose_scan_target(const char* asked, Features have) {
    if (asked == nullptr || *asked == '\0') {
        for (const ScanTarget* target : TARGETS) {
            if (!target->asked_only && supports(have, *target)) return {target, {}};
        }
        // The portable target needs nothing: some target is always supported.
        assert(false && "no row scan target supported");
        return {&PORTABLE_TARGET, {}};
    }
    // asked_only is not looked at here, so a name reaches targets that the automatic choice skips.
    for (const ScanTarget* target : TARGETS) {
        if (std::strcmp(asked, target->name) != 0) continue;
        if (supports(have, *target)) return {target, {}};
        // needs & ~have leaves just the missing features for the message.
        return {nullptr, std::string("GLYPHRANK_ISA=") + asked + ": this processor lacks " +
                             feature_names(target->needs & ~have)};
    }
    return {nullptr, std::string("GLYPHRANK_ISA=") + asked + ": no such row scan in this build (" +
                         target_names() + ")"};
}

const ScanChoice& scan_choice() {
    static const ScanChoice chosen =
        choose_scan_target(std::getenv("GLYPHRANK_ISA"), processor_features());
    return chosen;
}

const ScanTarget& scan_target() {
    // The ScanChoice of the fallback is a temporary, but its target points into static storage, so
    // the reference stays valid.
    static const ScanTarget& target =
        scan_choice().target != nullptr ? *scan_choice().target
                                        : *choose_scan_target(nullptr, processor_features()).target;
    return target;
}

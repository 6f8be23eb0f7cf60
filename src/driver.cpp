// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "driver.h"

#include <csignal>

#include "scan/targets.h"

bool row_scan_chosen() {
    return scan_choice().target != nullptr;
}

void ignore_output_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "image.h"

// The row scan looks for the byte 0 alone.
static_assert(ImageColor::INK == 0);

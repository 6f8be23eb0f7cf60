// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "shortlist.h"

template class BasicShortlist<Glyph>;

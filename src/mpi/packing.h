// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs and names as the bytes the processes of an MPI job exchange; the MPI driver moves the
// bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "glyph.h"

// Glyphs and names as bytes and back, to pass them between processes: the number of items,
// then each glyph's code or name after its length. The unpack functions append and return
// false, leaving what they read, for bytes that the pack functions did not make.
std::string pack_glyphs(const std::vector<Glyph>& glyphs);
bool unpack_glyphs(std::string_view bytes, std::vector<Glyph>& glyphs);
std::string pack_names(const std::vector<std::string>& names);
bool unpack_names(std::string_view bytes, std::vector<std::string>& names);

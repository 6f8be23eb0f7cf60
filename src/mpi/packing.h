// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Glyphs, names and the distributed selection's samples and splitters as the bytes the
// processes of an MPI job exchange; the MPI driver moves the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glyph.h"
#include "mpi/selection.h"

// Glyphs and names as bytes and back, to pass them between processes: the number of items,
// then each glyph's code or name after its length. The unpack functions append and return
// false, leaving what they read, for bytes that the pack functions did not make.
std::string pack_glyphs(const std::vector<Glyph>& glyphs);
bool unpack_glyphs(std::string_view bytes, std::vector<Glyph>& glyphs);
std::string pack_names(const std::vector<std::string>& names);
bool unpack_names(std::string_view bytes, std::vector<std::string>& names);

// A process's samples of a round: the size of its share, then its keys.
std::string pack_sample(std::uint64_t share, const std::vector<Key>& keys);
bool unpack_sample(std::string_view bytes, std::uint64_t& share, std::vector<Key>& keys);
// A round's splitters: which there are, then their keys.
std::string pack_splitters(const Splitters& splitters);
bool unpack_splitters(std::string_view bytes, Splitters& splitters);

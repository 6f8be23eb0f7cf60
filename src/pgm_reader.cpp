// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "pgm_reader.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "glyphrank_limits.h"
#include "scan/kernels.h"
#include "scan/targets.h"

namespace {

constexpr std::int64_t CHUNK = limits::READ_CHUNK;
// Past what the buffer holds, the scan reads up to a block more.
constexpr std::int64_t TAIL = SCAN_BLOCK;

}  // namespace

void PgmReader::read(std::istream& in, PgmHeader& header, InkBits& bits) const {
    bits.clear();
    header.magic[0] = '\0';
    header.max_value = 0;

    // The first line is the magic number, taken as it stands; a line of 100 or more characters
    // fails the stream, and every read after a failure does nothing.
    in.getline(header.magic, sizeof header.magic);
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    in >> columns >> rows >> header.max_value;
    bits.width = columns;  // as read, however it reads

    const std::int64_t claimed = std::int64_t{columns} * rows;
    if (!in || columns <= 0 || rows <= 0 || claimed > limits::MAX_PIXELS) return;

    in.get();  // the single white-space byte between the header and the raster
    if (!in) return;
    bits.start(columns);
    read_raster(in, claimed, bits);
}

// Up to `claimed` raster bytes (rows of bits.width bytes), one bit a byte, set for the byte 0,
// a chunk at a time; a raster cut short by the end of the file or a read error ends where the
// bytes end. Each chunk goes to the raster watch, then the work break is called.
void PgmReader::read_raster(std::istream& in, std::int64_t claimed, InkBits& bits) const {
    const ScanTarget& target = scan_target();
    const std::int64_t capacity = std::min(claimed, CHUNK);
    // Value-initialised: the bytes past a short read are looked at, though never used. Room to
    // start a block-aligned buffer anywhere within a block.
    const auto store = std::make_unique<std::uint8_t[]>(
        static_cast<std::size_t>(capacity + TAIL + 2 * SCAN_BLOCK));
    std::uint8_t* const aligned =
        store.get() + (SCAN_BLOCK - reinterpret_cast<std::uintptr_t>(store.get()) % SCAN_BLOCK);
    // First what the stream holds already, without a system call. Then the file's own bytes
    // land where their address agrees with their file offset on the low bits: the kernel
    // copies between buffers aligned alike up to three times faster than between others.
    std::uint8_t* chunk = aligned;
    const std::streamsize held = in.rdbuf()->in_avail();
    std::int64_t wanted = held > 0 ? std::min<std::int64_t>(held, capacity) : capacity;
    std::int32_t x = 0;  // the next column of the current row
    for (bool first = true; bits.bytes < claimed; first = false) {
        in.read(reinterpret_cast<char*>(chunk), std::min(wanted, claimed - bits.bytes));
        const std::int64_t count = in.gcount();
        if (raster_watch_) raster_watch_(chunk, static_cast<std::size_t>(count));
        bits.reserve_bytes(count);
        // The chunk's pieces, each within a row.
        for (std::int64_t done = 0; done < count;) {
            const auto piece =
                static_cast<std::int32_t>(std::min<std::int64_t>(count - done, bits.width - x));
            assert(piece > 0);
            BitSink sink = bits.sink();
            target.bytes_to_bits(sink, chunk + done, piece);
            bits.take(sink);
            done += piece;
            x += piece;
            if (x == bits.width) {
                bits.end_row();
                x = 0;
            }
        }
        bits.bytes += count;
        if (work_break_) work_break_();
        if (!in) break;
        if (first) {
            const std::streamoff at = in.tellg();  // -1 where the stream cannot tell
            chunk = aligned + (at > 0 ? at % SCAN_BLOCK : 0);
            wanted = capacity;
        }
    }
    bits.finish_rows();
}

void PgmReader::read_rows(std::int32_t width, std::int32_t height,
                          const std::function<const std::uint8_t*(std::int32_t y)>& row,
                          InkBits& bits) const {
    bits.clear();
    bits.width = width;
    if (width <= 0 || height <= 0 || std::int64_t{width} * height > limits::MAX_PIXELS) return;
    bits.start(width);
    const ScanTarget& target = scan_target();
    // The scan reads whole blocks: a row's last bytes go through a block of their own, so that
    // nothing past the caller's row is read.
    const std::int32_t whole = width - width % SCAN_BLOCK;
    alignas(SCAN_BLOCK) std::uint8_t tail[2 * SCAN_BLOCK] = {};
    // The size is known, unlike a file's, which may end early: the bits' room at once.
    bits.reserve_bytes(std::int64_t{width} * height);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* const bytes = row(y);
        BitSink sink = bits.sink();
        if (whole > 0) target.bytes_to_bits(sink, bytes, whole);
        if (whole < width) {
            std::copy(bytes + whole, bytes + width, tail);
            target.bytes_to_bits(sink, tail, width - whole);
        }
        bits.take(sink);
        bits.end_row();
        bits.bytes += width;
        if (raster_watch_) raster_watch_(bytes, static_cast<std::size_t>(width));
        if (work_break_ && y % 256 == 255) work_break_();
    }
    bits.finish_rows();
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/standard_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace {

// FNV-1a over bytes, going on from hash: the same bytes give the same hash however they
// are cut into pieces.
std::uint64_t hashed(std::uint64_t hash, const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed,
        // which would flip the hash's upper bits too.
        hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ULL;
    }
    return hash;
}

}  // namespace

bool StandardInput::needed() {
    struct stat status {};
    return fstat(STDIN_FILENO, &status) == 0 && !S_ISREG(status.st_mode);
}

StandardInput::Buffer::int_type StandardInput::Buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t got = 0;
    do {
        // A read that a signal interrupts is tried again; otherwise it would pass for the end of
        // input.
        got = read(STDIN_FILENO, held_.data(), held_.size());
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return traits_type::eof();
    const auto count = static_cast<std::size_t>(got);
    // Counted on arrival, so bytes still unread in the buffer are part of what gave() compares.
    bytes += count;
    hash = hashed(hash, held_.data(), count);
    setg(held_.data(), held_.data(), held_.data() + count);
    return traits_type::to_int_type(*gptr());
}

bool StandardInput::gave(const std::string& path) const {
    // Every file begins with zero bytes, so without this any path would match.
    if (buffer_.bytes == 0) return false;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> piece(std::size_t{1} << 16);
    std::uint64_t hash = 14695981039346656037ULL;
    // Reads no further than the count: 100000 bytes take pieces of 65536 and 34464, and a longer
    // file can still match.
    for (std::uint64_t left = buffer_.bytes; left > 0;) {
        file.read(piece.data(),
                  static_cast<std::streamsize>(std::min<std::uint64_t>(left, piece.size())));
        const auto got = static_cast<std::uint64_t>(file.gcount());
        // A file that could not be opened ends here too.
        if (got == 0) return false;  // shorter than what came
        hash = hashed(hash, piece.data(), static_cast<std::size_t>(got));
        left -= got;
    }
    return hash == buffer_.hash;
}

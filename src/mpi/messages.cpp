// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/messages.h"

#include <mpi.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "exit_status.h"
#include "mpi/mpi_limits.h"

namespace {

// Moves statuses, numbers and byte strings between the processes of MPI_COMM_WORLD. A byte string
// travels as its size and then its pieces, which in_pieces cuts alike on both sides, so the size
// alone tells a receiver how many messages follow. receive_pieces serves the paired and the
// broadcast transfer, which differ only in the MPI call they pass it.
constexpr int TAG_SIZE = 1;
constexpr int TAG_BYTES = 2;
constexpr std::uint64_t PIECE = mpi_limits::MESSAGE_PIECE;
// Sent in place of a size by a process that could not make its bytes.
constexpr std::uint64_t FAILED = UINT64_MAX;

// Calls move(at, count) for each piece of a message of size bytes, in order.
template <class Move>
void in_pieces(std::uint64_t size, Move move) {
    // With pieces of 1048576 bytes, 2500000 bytes go as two full pieces and one of 402848. A size
    // of 0 makes no call, so an empty string is its size message alone.
    for (std::uint64_t at = 0; at < size; at += PIECE) {
        move(at, static_cast<int>(std::min(PIECE, size - at)));
    }
}

// Takes the message whole (into drain when it cannot be held), so that the processes stay in
// step; false when the sender failed or the bytes cannot be held.
template <class Receive>
bool receive_pieces(std::uint64_t size, std::string& bytes, Receive receive) {
    // Must come before the resize and the loop: the mark is no length, and the sender sends no
    // pieces after it.
    if (size == FAILED) return false;
    const bool held = unless_out_of_memory([&] { bytes.resize(size); }) == NO_FAILURE;
    // One piece is enough, as each piece received overwrites the one before.
    std::vector<char> drain(held ? 0 : PIECE);
    in_pieces(size, [&](std::uint64_t at, int count) {
        receive(held ? bytes.data() + at : drain.data(), count);
    });
    return held;
}

}  // namespace

int agree(int status) {
    int highest = status;
    MPI_Allreduce(&status, &highest, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return highest;
}

bool all_say(bool yes) {
    int all = yes ? 1 : 0;
    // The minimum over zeros and ones is a logical and: a single 0 makes the result 0 everywhere.
    MPI_Allreduce(MPI_IN_PLACE, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return all != 0;
}

int from_0(int value) {
    MPI_Bcast(&value, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return value;
}

void from_0(std::int64_t* values, int count) {
    MPI_Bcast(values, count, MPI_INT64_T, 0, MPI_COMM_WORLD);
}

void largest(int* values, int count) {
    MPI_Allreduce(MPI_IN_PLACE, values, count, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
}

void send_numbers(const std::int64_t* values, int count, int peer, int tag) {
    MPI_Send(values, count, MPI_INT64_T, peer, tag, MPI_COMM_WORLD);
}

void receive_numbers(std::int64_t* values, int count, int peer, int tag) {
    MPI_Recv(values, count, MPI_INT64_T, peer, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

void ask(const std::int64_t* question, int count, int peer, int tag, std::int64_t* answer,
         int answer_count, int answer_tag) {
    // Sending and receiving in one call lets MPI progress both, so neither has to finish before
    // the other starts.
    MPI_Sendrecv(question, count, MPI_INT64_T, peer, tag, answer, answer_count, MPI_INT64_T, peer,
                 answer_tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

int waiting_sender(int tag) {
    int waiting = 0;
    MPI_Status status;
    // Returns at once and leaves the message to be received. The status is filled in only when a
    // message waits, hence the test of waiting below.
    MPI_Iprobe(MPI_ANY_SOURCE, tag, MPI_COMM_WORLD, &waiting, &status);
    return waiting != 0 ? status.MPI_SOURCE : -1;
}

int next_sender(int tag) {
    MPI_Status status;
    // Blocks until a message with this tag can be received, but does not take it.
    MPI_Probe(MPI_ANY_SOURCE, tag, MPI_COMM_WORLD, &status);
    return status.MPI_SOURCE;
}

void MpiGroup::sum(std::uint64_t* values, int count) {
    MPI_Allreduce(MPI_IN_PLACE, values, count, MPI_UINT64_T, MPI_SUM, MPI_COMM_WORLD);
}

void MpiGroup::max(std::uint64_t* values, int count) {
    MPI_Allreduce(MPI_IN_PLACE, values, count, MPI_UINT64_T, MPI_MAX, MPI_COMM_WORLD);
}

void send_bytes(const std::string* bytes, int peer) {
    const std::uint64_t size = bytes != nullptr ? bytes->size() : FAILED;
    MPI_Send(&size, 1, MPI_UINT64_T, peer, TAG_SIZE, MPI_COMM_WORLD);
    if (bytes == nullptr) return;
    in_pieces(size, [&](std::uint64_t at, int count) {
        // The pieces need no numbering under their common tag: MPI keeps messages from one process
        // to another in order.
        MPI_Send(bytes->data() + at, count, MPI_BYTE, peer, TAG_BYTES, MPI_COMM_WORLD);
    });
}

bool receive_bytes(int peer, std::string& bytes) {
    std::uint64_t size = 0;
    MPI_Recv(&size, 1, MPI_UINT64_T, peer, TAG_SIZE, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return receive_pieces(size, bytes, [&](char* into, int count) {
        MPI_Recv(into, count, MPI_BYTE, peer, TAG_BYTES, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    });
}

bool broadcast_bytes(int rank, std::string& bytes, bool made) {
    // The 0 on the other processes is only a placeholder that the broadcast overwrites.
    std::uint64_t size = rank != 0 ? 0 : made ? bytes.size() : FAILED;
    MPI_Bcast(&size, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    if (rank == 0) {
        // After a failure the others return at the mark without joining a piece broadcast, so
        // process 0 must start none; size itself would then be UINT64_MAX.
        in_pieces(made ? size : 0, [&](std::uint64_t at, int count) {
            MPI_Bcast(bytes.data() + at, count, MPI_BYTE, 0, MPI_COMM_WORLD);
        });
        return made;
    }
    return receive_pieces(size, bytes, [](char* into, int count) {
        MPI_Bcast(into, count, MPI_BYTE, 0, MPI_COMM_WORLD);
    });
}

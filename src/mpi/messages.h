// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Byte strings between the processes of an MPI job, of any length, in messages of at most
// mpi_limits::MESSAGE_PIECE bytes (a count must fit MPI's int), and the statuses they agree on.
//
// Every call is made by the processes it names, in the same order, also after a failure: a
// process that could not make its bytes sends a mark in their place, and one that cannot hold
// what it receives takes it all the same, so that the processes stay in step.
#pragma once

#include <cstdint>
#include <string>

// The highest status of all processes, on every process.
int agree(int status);

// Sends bytes to peer; null for bytes that could not be made.
void send_bytes(const std::string* bytes, int peer);
// What peer sent; false where peer failed or the bytes cannot be held.
bool receive_bytes(int peer, std::string& bytes);
// Process 0's bytes on every process (made: whether process 0 could make them); false where
// process 0 failed or the bytes cannot be held.
bool broadcast_bytes(int rank, std::string& bytes, bool made);

// The processes of MPI_COMM_WORLD as a group, as the distributed selection takes one
// (selection_rounds.h).
class MpiGroup {
  public:
    MpiGroup(int rank, int ranks) : rank_(rank), ranks_(ranks) {}

    int rank() const { return rank_; }
    int ranks() const { return ranks_; }
    void sum(std::uint64_t* values, int count);
    void max(std::uint64_t* values, int count);
    int agree(int status) { return ::agree(status); }
    template <class Take>
    bool gather(const std::string* bytes, Take take) {
        if (rank_ != 0) {
            send_bytes(bytes, 0);
            return bytes != nullptr;
        }
        bool all = bytes != nullptr;
        if (bytes != nullptr) take(0, *bytes);
        std::string received;
        for (int process = 1; process < ranks_; ++process) {
            // Every process's bytes are taken, also after a failure, to keep them in step.
            const bool got = receive_bytes(process, received);
            if (got) take(process, received);
            all = all && got;
        }
        return all;
    }
    bool broadcast(std::string& bytes, bool made) { return broadcast_bytes(rank_, bytes, made); }

  private:
    int rank_;
    int ranks_;
};

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// What the processes of an MPI job say to each other, the one unit that calls MPI's
// communication: statuses and numbers they agree on or take from process 0, numbers between
// two processes, and byte strings of any length, in messages of at most
// mpi_limits::MESSAGE_PIECE bytes (a count must fit MPI's int).
//
// Every call is made by the processes it names, in the same order, also after a failure: a
// process that could not make its bytes sends a mark in their place, and one that cannot hold
// what it receives takes it all the same, so that the processes stay in step.
#pragma once

#include <cstdint>
#include <string>

// The highest status of all processes, on every process.
int agree(int status);
// Whether every process says yes, on every process.
bool all_say(bool yes);
// Process 0's value (or values), on every process.
int from_0(int value);
void from_0(std::int64_t* values, int count);
// The largest of each of count values over the processes, in place on every process.
void largest(int* values, int count);

// Numbers between two processes, under a tag of the caller's: sent to peer; received from
// peer; sent to peer and its answer received; the process whose message of this tag waits
// (-1 where none does), or the next one to send one, waited for.
void send_numbers(const std::int64_t* values, int count, int peer, int tag);
void receive_numbers(std::int64_t* values, int count, int peer, int tag);
void ask(const std::int64_t* question, int count, int peer, int tag, std::int64_t* answer,
         int answer_count, int answer_tag);
int waiting_sender(int tag);
int next_sender(int tag);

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

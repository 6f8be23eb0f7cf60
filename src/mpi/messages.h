// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Byte strings between the processes of an MPI job, of any length, in messages of at most
// mpi_limits::MESSAGE_PIECE bytes (a count must fit MPI's int), and the statuses they agree on.
//
// Every call is made by the processes it names, in the same order, also after a failure: a
// process that could not make its bytes sends a mark in their place, and one that cannot hold
// what it receives takes it all the same, so that the processes stay in step.
#pragma once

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

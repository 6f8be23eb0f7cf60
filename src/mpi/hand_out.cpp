// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/hand_out.h"

#include <mpi.h>

#include <utility>

#include "glyphrank_limits.h"

namespace {

constexpr int TAG_REQUEST = 11;
constexpr int TAG_PIECE = 12;
// What a request asks.
constexpr int ASK = 1;
constexpr int LEAVE = 0;

bool empty(const HandOut::Piece& piece) {
    return piece.begin >= piece.end;
}

}  // namespace

HandOut::HandOut(int rank, int ranks, Source source)
    : rank_(rank), ranks_(ranks), source_(std::move(source)) {}

HandOut::Piece HandOut::take() {
    if (rank_ == 0) {
        if (closed_) return {0, 0};
        const Piece piece = source_();
        if (empty(piece)) closed_ = true;
        return piece;
    }
    if (done_) return {0, 0};
    int ask = ASK;
    std::int64_t piece[2] = {0, 0};
    MPI_Sendrecv(&ask, 1, MPI_INT, 0, TAG_REQUEST, piece, 2, MPI_INT64_T, 0, TAG_PIECE,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    if (piece[0] >= piece[1]) done_ = true;
    return {piece[0], piece[1]};
}

void HandOut::answer(int process) {
    int request = LEAVE;
    MPI_Recv(&request, 1, MPI_INT, process, TAG_REQUEST, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    if (request == LEAVE) {
        ++ended_;
        return;
    }
    Piece piece = {0, 0};
    if (!closed_) piece = source_();
    if (empty(piece)) {
        closed_ = true;
        ++ended_;
    }
    const std::int64_t sent[2] = {piece.begin, piece.end};
    MPI_Send(sent, 2, MPI_INT64_T, process, TAG_PIECE, MPI_COMM_WORLD);
}

void HandOut::serve() {
    if (rank_ != 0 || ranks_ == 1) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - looked_ < limits::HAND_OUT_INTERVAL) return;
    looked_ = now;
    for (;;) {
        int waiting = 0;
        MPI_Status status;
        MPI_Iprobe(MPI_ANY_SOURCE, TAG_REQUEST, MPI_COMM_WORLD, &waiting, &status);
        if (waiting == 0) return;
        answer(status.MPI_SOURCE);
    }
}

void HandOut::end_round() {
    if (rank_ != 0) {
        if (!done_) {
            int leave = LEAVE;
            MPI_Send(&leave, 1, MPI_INT, 0, TAG_REQUEST, MPI_COMM_WORLD);
            done_ = true;
        }
        return;
    }
    closed_ = true;
    while (ended_ < ranks_ - 1) {
        MPI_Status status;
        MPI_Probe(MPI_ANY_SOURCE, TAG_REQUEST, MPI_COMM_WORLD, &status);
        answer(status.MPI_SOURCE);
    }
}

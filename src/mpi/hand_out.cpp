// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/hand_out.h"

#include <utility>

#include "mpi/messages.h"
#include "mpi/mpi_limits.h"

namespace {

constexpr int TAG_REQUEST = 11;
constexpr int TAG_PIECE = 12;
// What a request asks.
constexpr std::int64_t ASK = 1;
// Gets no reply: the sender has stopped taking pieces and does not wait for one.
constexpr std::int64_t LEAVE = 0;

bool empty(const HandOut::Piece& piece) {
    return piece.begin >= piece.end;
}

}  // namespace

HandOut::HandOut(int rank, int ranks, Source source, const std::int64_t& images)
    : rank_(rank),
      ranks_(ranks),
      source_(std::move(source)),
      images_(images),
      told_(rank == 0 ? static_cast<std::size_t>(ranks) : 0, 0) {}

// Process 0's own count is read live through images_, so the loop starts at 1 and told_[0] stays
// 0. Elsewhere told_ is empty and the result is this process's own count.
std::int64_t HandOut::images_done() const {
    std::int64_t done = images_;
    for (std::size_t process = 1; process < told_.size(); ++process) done += told_[process];
    return done;
}

HandOut::Piece HandOut::take() {
    if (rank_ == 0) {
        if (closed_) return {0, 0};
        const Piece piece = source_();
        // Remembered so that source_ is not called again once it has run out, here or in answer().
        if (empty(piece)) closed_ = true;
        return piece;
    }
    if (done_) return {0, 0};
    const std::int64_t request[2] = {ASK, images_};
    std::int64_t piece[2] = {0, 0};
    ask(request, 2, 0, TAG_REQUEST, piece, 2, TAG_PIECE);
    if (piece[0] >= piece[1]) done_ = true;
    return {piece[0], piece[1]};
}

void HandOut::answer(int process) {
    std::int64_t request[2] = {LEAVE, 0};
    receive_numbers(request, 2, process, TAG_REQUEST);
    told_[static_cast<std::size_t>(process)] = request[1];
    if (request[0] == LEAVE) {
        ++ended_;
        return;
    }
    Piece piece = {0, 0};
    if (!closed_) piece = source_();
    if (empty(piece)) {
        closed_ = true;
        // The receiver of an empty piece sets done_ and sends nothing more, so it is counted here,
        // once, just as a LEAVE is.
        ++ended_;
    }
    const std::int64_t sent[2] = {piece.begin, piece.end};
    send_numbers(sent, 2, process, TAG_PIECE);
}

void HandOut::serve() {
    if (rank_ != 0 || ranks_ == 1) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - looked_ < mpi_limits::HAND_OUT_INTERVAL) return;
    looked_ = now;
    for (int process = waiting_sender(TAG_REQUEST); process >= 0;
         process = waiting_sender(TAG_REQUEST)) {
        answer(process);
    }
}

void HandOut::end_round() {
    if (rank_ != 0) {
        // After an empty piece process 0 has already counted this process; a LEAVE on top would be
        // a stray message that the next round could receive.
        if (!done_) {
            const std::int64_t leave[2] = {LEAVE, images_};
            send_numbers(leave, 2, 0, TAG_REQUEST);
            done_ = true;
        }
        return;
    }
    // Set before answering, so that pieces still in source_ are not handed out when process 0
    // stops early. With 4 ranks the loop runs until ended_ is 3.
    closed_ = true;
    while (ended_ < ranks_ - 1) answer(next_sender(TAG_REQUEST));
}

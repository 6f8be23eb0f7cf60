// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// A group of processes simulated by threads of the test, for code written against a group
// (src/mpi/selection_rounds.h): the same collectives as MPI's group, each a meeting of every
// thread at a barrier.
#pragma once

#include <barrier>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test {

// Lets several threads act as the ranks of a process group, exchanging data through one shared
// Meeting. Each collective publishes pointers or values, meets at the barrier, reads what the
// others published, and meets again before the callers' buffers may change. Every member must
// therefore make the same collective calls in the same order, with equal counts; one that stops
// early leaves the others waiting. Rank 0 is the receiver of a gather and the source of a
// broadcast.
class ThreadGroup {
    struct Meeting;

  public:
    // A limit for one whole run: broadcast number 10001 aborts the test process.
    static constexpr int MAX_BROADCASTS = 10000;

    // One thread's view of the group.
    class Member {
      public:
        int rank() const { return rank_; }
        int ranks() const { return static_cast<int>(meeting_.values.size()); }
        void sum(std::uint64_t* values, int count) { combine(values, count, false); }
        void max(std::uint64_t* values, int count) { combine(values, count, true); }
        // Gives every member the largest status: 0, 3 and 1 become 3. A negative status wraps to a
        // huge unsigned value, so it beats any non-negative one and converts back unchanged.
        int agree(int status) {
            std::uint64_t value = static_cast<std::uint64_t>(status);
            max(&value, 1);
            return static_cast<int>(value);
        }
        // Rank 0 calls take in rank order for each member that passed bytes, and returns whether
        // all did. The others return only whether they passed bytes themselves, so the results can
        // differ between members.
        template <class Take>
        bool gather(const std::string* bytes, Take take) {
            meeting_.bytes[static_cast<std::size_t>(rank_)] = bytes;
            meeting_.barrier.arrive_and_wait();
            bool all = true;
            if (rank_ == 0) {
                for (std::size_t process = 0; process < meeting_.bytes.size(); ++process) {
                    if (meeting_.bytes[process] == nullptr) {
                        // A missing contribution does not end the loop; the remaining ranks are
                        // still taken.
                        all = false;
                    } else {
                        take(static_cast<int>(process), *meeting_.bytes[process]);
                    }
                }
            }
            // Holds the other members here until rank 0 has finished with their strings, which
            // they may change or destroy once they return.
            meeting_.barrier.arrive_and_wait();
            return rank_ == 0 ? all : bytes != nullptr;
        }
        // Only rank 0's made counts, and every member returns it. When it is false, the other
        // members' bytes stay as they were.
        bool broadcast(std::string& bytes, bool made) {
            if (rank_ == 0) {
                meeting_.broadcast = &bytes;
                meeting_.made = made;
                // Code that never ends would hang the test: it fails it instead.
                if (++meeting_.broadcasts > MAX_BROADCASTS) {
                    std::fprintf(stderr, "more than %d broadcasts: no end in sight\n",
                                 MAX_BROADCASTS);
                    std::abort();
                }
            }
            meeting_.barrier.arrive_and_wait();
            // Copied between the two meetings because rank 0 may start the next broadcast and
            // overwrite the shared flag as soon as the second one releases it.
            const bool there = meeting_.made;
            if (rank_ != 0 && there) bytes = *meeting_.broadcast;
            meeting_.barrier.arrive_and_wait();
            return there;
        }

      private:
        friend class ThreadGroup;
        Member(Meeting& meeting, int rank) : meeting_(meeting), rank_(rank) {}

        // Each member computes the full result on its own: inputs 5, 2 and 7 give every member 14
        // as a sum, or 7 as the largest.
        void combine(std::uint64_t* values, int count, bool largest) {
            meeting_.values[static_cast<std::size_t>(rank_)] = values;
            meeting_.barrier.arrive_and_wait();
            std::vector<std::uint64_t> result(values, values + count);
            for (const std::uint64_t* other : meeting_.values) {
                for (int i = 0; i < count; ++i) {
                    // The result started from this member's own values, so they are skipped here
                    // to avoid adding them twice. Own values are recognised by address, so members
                    // must pass distinct buffers.
                    if (other == values) continue;
                    result[static_cast<std::size_t>(i)] =
                        largest ? std::max(result[static_cast<std::size_t>(i)], other[i])
                                : result[static_cast<std::size_t>(i)] + other[i];
                }
            }
            // Nobody may write a result back before all have finished reading. With inputs 1 and
            // 2, an early write of 3 by the first member would give the second 5.
            meeting_.barrier.arrive_and_wait();
            std::copy(result.begin(), result.end(), values);
        }

        Meeting& meeting_;
        int rank_;
    };

    // Runs work(member) on `ranks` threads at once, one member each; returns how many
    // broadcasts process 0 made, once all are done.
    static int run(int ranks, const std::function<void(Member&)>& work) {
        Meeting meeting(ranks);
        std::vector<std::thread> threads;
        for (int rank = 0; rank < ranks; ++rank) {
            // The meeting and work are captured by reference, which holds because every thread is
            // joined before run returns. The rank is copied because the loop changes it.
            threads.emplace_back([&meeting, &work, rank] {
                Member member(meeting, rank);
                work(member);
            });
        }
        for (std::thread& thread : threads) thread.join();
        return meeting.broadcasts;
    }

  private:
    // Each rank writes only its own slot in values and bytes, and rank 0 alone writes the
    // broadcast fields. The barrier orders those writes before the other threads' reads, so no
    // mutex is needed.
    struct Meeting {
        explicit Meeting(int ranks)
            : barrier(ranks),
              values(static_cast<std::size_t>(ranks)),
              bytes(static_cast<std::size_t>(ranks)) {}
        std::barrier<> barrier;
        std::vector<const std::uint64_t*> values;
        std::vector<const std::string*> bytes;
        const std::string* broadcast = nullptr;
        bool made = false;
        int broadcasts = 0;
    };
};

}  // namespace test

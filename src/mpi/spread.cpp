// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/spread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

#include "companions/output_file.h"
#include "driver.h"
#include "list.h"
#include "mpi/hand_out.h"
#include "mpi/messages.h"
#include "mpi/mpi_limits.h"
#include "mpi/packing.h"
#include "mpi/piece_schedule.h"
#include "mpi/standard_input.h"

namespace {

// The names of the pieces of a list that this process takes, piece after piece.
class PieceNames {
  public:
    PieceNames(HandOut& pieces, std::filebuf& list) : pieces_(pieces), list_(list) {}

    bool next() {
        for (;;) {
            if (reader_ && reader_->next()) return true;
            if (reader_ && reader_->failed()) error_ = reader_->error();
            const HandOut::Piece piece = pieces_.take();
            if (piece.begin >= piece.end) return false;
            reader_.emplace(list_, piece.begin, piece.end);
        }
    }
    const std::string& name() const { return reader_->name(); }
    // The errno of a piece that could not be read; 0 where none.
    int error() const { return error_; }

  private:
    HandOut& pieces_;
    std::filebuf& list_;
    std::optional<ListReader> reader_;
    int error_ = 0;
};

// The names of a batch that this process takes.
class BatchNames {
  public:
    BatchNames(HandOut& names, const std::vector<std::string>& batch)
        : names_(names), batch_(batch) {}

    bool next() {
        const HandOut::Piece piece = names_.take();
        at_ = static_cast<std::size_t>(piece.begin);
        return piece.begin < piece.end;
    }
    const std::string& name() const { return batch_[at_]; }

  private:
    HandOut& names_;
    const std::vector<std::string>& batch_;
    std::size_t at_ = 0;
};

// The names of a list less those of the process's own descriptors (standard input above
// all), by any name or link: under a launcher only process 0 holds the descriptors glyphrank
// would read, so those names are kept apart for it (add_own_names).
template <class Names>
class OwnNamesApart {
  public:
    OwnNamesApart(Names& names, std::vector<std::string>& apart) : names_(names), apart_(apart) {}

    bool next() {
        while (names_.next()) {
            if (descriptor_named_by(names_.name()) < 0) return true;
            apart_.push_back(names_.name());
        }
        return false;
    }
    const std::string& name() const { return names_.name(); }

  private:
    Names& names_;
    std::vector<std::string>& apart_;
};

// Process 0 answers the others' requests before each image, as in the work breaks within one,
// and tells how far the job has come; every process counts the images it has done, and looks
// whether one is an output of the run.
template <class Report>
struct Serving {
    HandOut& hand_out;
    std::int64_t& images;
    const OutputTargets& outputs;
    bool& clashed;
    Report report;
    void starting(const std::string&) {
        hand_out.serve();
        report();
    }
    void done(const std::string& name, int, const ImageColor&) {
        ++images;
        if (!outputs.empty() && outputs.clashing_with(name) != nullptr) clashed = true;
    }
};
template <class Report>
Serving(HandOut&, std::int64_t&, const OutputTargets&, bool&, Report) -> Serving<Report>;

std::string share(std::int64_t part, std::int64_t whole) {
    return std::to_string(whole > 0 ? 100 * part / whole : 100) + " % of the list";
}

// Whether every process can read the list in pieces: process 0 finds a regular file, and
// every process opens one of the same size at that path (a shared file system). Only then do
// the others open it at all: opening a FIFO would take names from process 0.
bool open_list_in_pieces(const Job& job, const std::string& path, std::filebuf& list,
                         std::int64_t& bytes) {
    std::int64_t shape[2] = {0, 0};  // a regular file?, its size
    struct stat status {};
    if (job.rank == 0 && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        shape[0] = 1;
        shape[1] = status.st_size;
    }
    from_0(shape, 2);
    if (shape[0] == 0) return false;
    const bool usable = list.open(path, std::ios::in) != nullptr &&
                        stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                        status.st_size == shape[1];
    bytes = shape[1];
    return all_say(usable);
}

// Every process takes pieces of the list as it becomes free and adds their images.
int add_pieces(const Job& job, const std::string& path, std::filebuf& list, std::int64_t bytes,
               std::int32_t min_area, const OutputTargets& outputs, Shortlist& candidates,
               ProgressLog& progress, std::vector<std::string>& apart, ListTrouble& trouble) {
    // Process 0 looks where names start in a list of its own, apart from its reading.
    std::filebuf starts;
    if (job.rank == 0) starts.open(path, std::ios::in);
    PieceSchedule schedule(bytes, job.ranks, [&](std::int64_t at) {
        return starts.is_open() ? next_word_start(starts, at, bytes) : at;
    });
    std::int64_t images = 0;
    HandOut pieces(
        job.rank, job.ranks, [&] { return schedule.next(); }, images);
    PlainCandidates plain(candidates);
    PieceNames names(pieces, list);
    OwnNamesApart<PieceNames> taken(names, apart);
    bool clashed = false;
    const auto report = [&] {
        progress.now(share(schedule.handed(), bytes), pieces.images_done());
    };
    int status = unless_out_of_memory([&] {
        ImageColor image;
        image.set_work_break([&] {
            pieces.serve();
            report();
        });
        add_images(taken, image, plain, min_area,
                   Serving{pieces, images, outputs, clashed, report});
    });
    pieces.end_round();
    progress.done(pieces.images_done());
    trouble = {names.error(), clashed};
    if (status == NO_FAILURE && (trouble.error != 0 || clashed)) status = EXIT_TROUBLE;
    return agree(status);
}

// The next names of the list, at most about mpi_limits::NAME_BATCH bytes of them, packed.
std::string read_batch(ListReader& names) {
    std::vector<std::string> batch;
    std::size_t bytes = 0;
    while (bytes < mpi_limits::NAME_BATCH && names.next()) {
        batch.push_back(names.name());
        bytes += names.name().size();
    }
    return pack_names(batch);
}

// Process 0's next batch of the list, packed; the status of its read, which every process
// learns, and why where it failed.
int read_batch_at_0(const Job& job, bool opened, ListReader& names, std::string& packed,
                    ListTrouble& trouble) {
    int status = NO_FAILURE;
    if (job.rank == 0) {
        if (!opened) {
            status = EXIT_TROUBLE;
        } else {
            status = unless_out_of_memory([&] { packed = read_batch(names); });
            if (status == NO_FAILURE && names.failed()) {
                status = EXIT_TROUBLE;
                trouble.error = names.error();
            }
        }
    }
    return from_0(status);
}

// Process 0's batch on every process: NO_FAILURE, or EXIT_OUT_OF_MEMORY where a process cannot
// hold it.
int share_batch(const Job& job, std::string& packed, std::vector<std::string>& batch) {
    if (!broadcast_bytes(job.rank, packed, true) ||
        unless_out_of_memory([&] { unpack_names(packed, batch); }) != NO_FAILURE) {
        return EXIT_OUT_OF_MEMORY;
    }
    return NO_FAILURE;
}

// What every process holds while it adds the batches of a list.
struct Batches {
    const Job& job;
    std::int32_t min_area;
    const OutputTargets& outputs;
    PlainCandidates plain;
    ProgressLog& progress;
    ImageColor image{};
    std::int64_t images = 0;  // done by this process
    std::int64_t handed = 0;  // names of earlier batches
    std::int64_t done = 0;    // process 0: done by all, as last told
    std::vector<std::string>& apart;
    bool clashed = false;
};

// Every process takes names of the batch, one at a time, as it becomes free, and adds their
// images; the status agreed on.
int add_batch(Batches& run, const std::vector<std::string>& batch, int status) {
    const auto count = static_cast<std::int64_t>(batch.size());
    std::int64_t next = 0;
    HandOut names(
        run.job.rank, run.job.ranks,
        [&]() -> HandOut::Piece {  // a piece is one name of the batch: [i, i + 1)
            if (next >= count) return {count, count};
            ++next;
            return {next - 1, next};
        },
        run.images);
    const auto report = [&] {
        run.progress.now(std::to_string(run.handed + next) + " names", names.images_done());
    };
    run.image.set_work_break([&] {
        names.serve();
        report();
    });
    if (status == NO_FAILURE) {
        BatchNames given(names, batch);
        OwnNamesApart<BatchNames> taken(given, run.apart);
        status = unless_out_of_memory([&] {
            add_images(taken, run.image, run.plain, run.min_area,
                       Serving{names, run.images, run.outputs, run.clashed, report});
        });
        if (status == NO_FAILURE && run.clashed) status = EXIT_TROUBLE;
    }
    names.end_round();
    run.handed += count;
    run.done = names.images_done();
    run.image.set_work_break({});
    return agree(status);
}

// Process 0 reads the list and hands its names out in batches; every process takes names of
// each batch as it becomes free and adds their images. Process 0 says first whether it has a
// batch at all.
int add_batches(const Job& job, const std::string& path, std::int32_t min_area,
                const OutputTargets& outputs, StandardInput* input, Shortlist& candidates,
                ProgressLog& progress, std::vector<std::string>& apart, ListTrouble& trouble) {
    std::ifstream file;
    std::streambuf* list = file.rdbuf();
    bool opened = false;
    if (job.rank == 0) {
        if (input != nullptr && descriptor_named_by(path) == STDIN_FILENO) {
            list = &input->stream();
            opened = true;
        } else {
            errno = 0;
            file.open(path);
            opened = file.is_open();
            if (!opened) trouble.error = errno != 0 ? errno : ENOENT;
        }
    }
    ListReader names(*list);
    Batches run{job, min_area, outputs, PlainCandidates(candidates), progress, {}, 0, 0, 0, apart};
    for (bool last = false; !last;) {
        std::string packed;
        int status = read_batch_at_0(job, opened, names, packed, trouble);
        if (status != NO_FAILURE) return status;
        std::vector<std::string> batch;
        status = share_batch(job, packed, batch);
        last = batch.empty();
        status = add_batch(run, batch, status);
        if (run.clashed) trouble.clash = true;
        if (status != NO_FAILURE) return status;
    }
    progress.done(run.done);
    return NO_FAILURE;
}

// The names of process 0's own descriptors that every process kept apart, read by process 0
// as glyphrank would read them: standard input where it is not a regular file through input,
// every other by its name. Where the list itself is standard input, a name of it is refused:
// what is left of it after the list is not an image the list meant.
int add_own_names(const Job& job, const std::string& list, std::int32_t min_area,
                  const OutputTargets& outputs, StandardInput* input, Shortlist& candidates,
                  const std::vector<std::string>& apart, ListTrouble& trouble) {
    MpiGroup group(job.rank, job.ranks);
    std::vector<std::string> names;
    std::string packed;
    bool made = unless_out_of_memory([&] { packed = pack_names(apart); }) == NO_FAILURE;
    const bool gathered =
        group.gather(made ? &packed : nullptr, [&](int, const std::string& bytes) {
            made = made && unless_out_of_memory([&] { unpack_names(bytes, names); }) == NO_FAILURE;
        });
    int status = gathered && made ? NO_FAILURE : EXIT_OUT_OF_MEMORY;
    if (job.rank == 0 && status == NO_FAILURE && !names.empty()) {
        const bool list_is_input = descriptor_named_by(list) == STDIN_FILENO;
        status = unless_out_of_memory([&] {
            ImageColor image;
            PlainCandidates plain(candidates);
            for (const std::string& name : names) {
                const int descriptor = descriptor_named_by(name);
                if (list_is_input && descriptor == STDIN_FILENO) {
                    trouble.standard_input_twice = true;
                    return;
                }
                std::ifstream file;
                std::istream through(nullptr);
                if (input != nullptr && descriptor == STDIN_FILENO) {
                    through.rdbuf(&input->stream());
                } else {
                    file.open(name, std::ios::in);
                    through.rdbuf(file.rdbuf());
                    if (!file.is_open()) through.setstate(std::ios::failbit);
                }
                image.read_pgm(through);
                image.process_image(plain, min_area);
                if (outputs.clashing_with(name) != nullptr) trouble.clash = true;
            }
        });
        if (status == NO_FAILURE && (trouble.clash || trouble.standard_input_twice))
            status = EXIT_TROUBLE;
    }
    return agree(status);
}

}  // namespace

int add_list(const Job& job, const std::string& path, std::int32_t min_area,
             const OutputTargets& outputs, StandardInput* input, Shortlist& candidates,
             ProgressLog& progress, ListTrouble& trouble) {
    std::filebuf list;
    std::int64_t bytes = 0;
    std::vector<std::string> apart;
    int status = open_list_in_pieces(job, path, list, bytes)
                     ? add_pieces(job, path, list, bytes, min_area, outputs, candidates, progress,
                                  apart, trouble)
                     : add_batches(job, path, min_area, outputs, input, candidates, progress, apart,
                                   trouble);
    if (status == NO_FAILURE) {
        status = add_own_names(job, path, min_area, outputs, input, candidates, apart, trouble);
    }
    if (status == NO_FAILURE) status = agree(unless_out_of_memory([&] { candidates.settle(); }));
    // Why, where it failed: process 0 tells it, whichever process met it.
    int why[3] = {trouble.error, trouble.clash ? 1 : 0, trouble.standard_input_twice ? 1 : 0};
    largest(why, 3);
    trouble = {why[0], why[1] != 0, why[2] != 0};
    return status;
}

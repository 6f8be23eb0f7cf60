// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// A list's images spread over the processes of an MPI job.
//
// No process holds the whole list. A list that is a regular file every process can open is
// read by all of them, in pieces (byte ranges) that process 0 hands out as processes become
// free (hand_out.h). Any other list (a pipe) is read by process 0 and handed out in batches of
// names, each name of a batch in the same way. Every process keeps its k + 1 smallest glyphs as
// glyphrank does, for the selection (selection_rounds.h). After every stage the processes
// agree on a status.
#pragma once

#include <cstdint>
#include <string>

#include "companions/output_file.h"
#include "mpi/progress_log.h"
#include "mpi/session.h"
#include "shortlist.h"

class StandardInput;

// Why adding a list failed, as every process knows it: the errno of a list that could not be
// opened or read, where one did; whether an image of the list is an output.
struct ListTrouble {
    int error = 0;
    bool clash = false;
    bool standard_input_twice = false;  // the list is standard input, and names it as an image
};

// Adds the images of the list at path to the processes' candidates, each process taking pieces
// of it as it becomes free, and ranks what each holds. Names of a process's own descriptors
// (standard input, /dev/fd/N) are read by process 0 after the list, as glyphrank would read
// them there: standard input through input where that is not a regular file (process 0's;
// null elsewhere). Returns the status all processes agree on: NO_FAILURE; EXIT_TROUBLE where
// the list could not be opened or read, where an image is one of the outputs, or where the
// list is standard input and names it (trouble tells which); EXIT_OUT_OF_MEMORY where a
// process ran out.
int add_list(const Job& job, const std::string& path, std::int32_t min_area,
             const OutputTargets& outputs, StandardInput* input, Shortlist& candidates,
             ProgressLog& progress, ListTrouble& trouble);

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// The MPI session of a process, MPI_Init to MPI_Finalize, and what makes a short job start
// and end quickly.
//
// Open MPI spends most of a short job's start looking for ways to reach other hosts: it opens
// every network transport it has and probes the devices, and hwloc reads the PCI bus for the
// devices' places (each read traps in a virtual machine). A job on one host needs none of it:
// shared memory joins its processes. So where the launcher says, in the environment it gives
// every process before MPI_Init, that all of them run on this host, the job defaults to the
// shared-memory transport alone (pml ob1, btl self,vader) and to hwloc without its PCI and
// I/O discovery. Each is only a default: a setting the environment already holds
// (OMPI_MCA_pml, OMPI_MCA_btl, HWLOC_COMPONENTS, also as mpirun --mca passes them) is kept.
// Across hosts, or where the launcher does not say, nothing is changed: a cluster's network
// needs its own transport.
//
// At the end, each process's last messages to its launcher's daemon (PMIx, over TCP on the
// host) are small writes followed by a wait for the answer, which Nagle's algorithm holds back
// until the daemon's delayed acknowledgement: about 40 ms of a job's start and end. Before
// MPI_Finalize the session lets every TCP connection of the process send at once
// (TCP_NODELAY), which changes nothing but when the bytes leave.
#pragma once

#include <functional>

// The processes of the job, as MPI numbers them.
struct Job {
    int rank;
    int ranks;
};

// MPI_Init, after the defaults above, to MPI_Finalize.
class MpiSession {
  public:
    MpiSession(int& argc, char**& argv);
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;

    // This process's number in MPI_COMM_WORLD and theirs.
    Job job() const { return job_; }

  private:
    Job job_ = {0, 1};
};

// An environment variable's value, or null where it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Whether the environment of one of the job's processes says that every process runs on this
// host: Open MPI's mpirun (as many local processes as processes), Slurm's srun (a step of one
// node), or no launcher at all (a single process). False where it cannot tell.
bool job_on_one_host(const EnvironmentLookup& variable);

// The defaults above, set in this process's environment where job_on_one_host() and where the
// environment does not already choose; before MPI_Init.
void default_to_one_host_transports();

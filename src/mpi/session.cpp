// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
#include "mpi/session.h"

#include <dirent.h>
#include <mpi.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool equal(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Lets every TCP connection of this process send small writes at once (see the header).
void send_without_delay() {
    DIR* descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return;
    const int own = dirfd(descriptors);
    for (const dirent* entry = readdir(descriptors); entry != nullptr;
         entry = readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        struct stat status {};
        int protocol = 0;
        socklen_t size = sizeof protocol;
        if (fstat(static_cast<int>(fd), &status) != 0 || !S_ISSOCK(status.st_mode) ||
            getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PROTOCOL, &protocol, &size) != 0 ||
            protocol != IPPROTO_TCP) {
            continue;
        }
        const int on = 1;
        setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    closedir(descriptors);
}

}  // namespace

bool job_on_one_host(const EnvironmentLookup& variable) {
    // mpirun, also inside a Slurm allocation, tells each process how many of the job's
    // processes share its host.
    const char* processes = variable("OMPI_COMM_WORLD_SIZE");
    if (processes != nullptr) return equal(processes, variable("OMPI_COMM_WORLD_LOCAL_SIZE"));
    // srun tells the nodes of the step.
    const char* nodes = variable("SLURM_STEP_NUM_NODES");
    if (nodes != nullptr) return equal(nodes, "1");
    // Some other launcher (it speaks PMIx), or none: a process started alone is the whole job.
    return variable("PMIX_RANK") == nullptr;
}

void default_to_one_host_transports() {
    if (!job_on_one_host([](const char* name) { return std::getenv(name); })) return;
    // The last argument 0: a value already set is kept.
    setenv("OMPI_MCA_pml", "ob1", 0);
    setenv("OMPI_MCA_btl", "self,vader", 0);
    setenv("HWLOC_COMPONENTS", "-pci,-linuxio", 0);
}

MpiSession::MpiSession(int& argc, char**& argv) {
    default_to_one_host_transports();
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &job_.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &job_.ranks);
}

MpiSession::~MpiSession() {
    send_without_delay();
    MPI_Finalize();
}

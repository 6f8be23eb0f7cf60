// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Which launches count as a job on one host, from the environment a launcher gives each
// process before MPI_Init.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "mpi/session.h"

namespace {

struct Launch {
    const char* what;
    std::map<std::string, std::string> environment;
    bool one_host;
};

class OneHost : public testing::TestWithParam<Launch> {};

TEST_P(OneHost, IsToldByTheLauncher) {
    const Launch& launch = GetParam();
    const auto lookup = [&](const char* name) -> const char* {
        const auto found = launch.environment.find(name);
        return found == launch.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(job_on_one_host(lookup), launch.one_host) << launch.what;
}

INSTANTIATE_TEST_SUITE_P(
    Launches, OneHost,
    testing::Values(
        Launch{"started alone", {}, true},
        Launch{"mpirun, all here",
               {{"OMPI_COMM_WORLD_SIZE", "8"},
                {"OMPI_COMM_WORLD_LOCAL_SIZE", "8"},
                {"PMIX_RANK", "3"}},
               true},
        Launch{"mpirun across hosts",
               {{"OMPI_COMM_WORLD_SIZE", "8"},
                {"OMPI_COMM_WORLD_LOCAL_SIZE", "4"},
                {"PMIX_RANK", "3"}},
               false},
        // mpirun inside an allocation of three nodes: its own count decides.
        Launch{"mpirun in an allocation, all here",
               {{"OMPI_COMM_WORLD_SIZE", "2"},
                {"OMPI_COMM_WORLD_LOCAL_SIZE", "2"},
                {"SLURM_STEP_NUM_NODES", "3"},
                {"PMIX_RANK", "0"}},
               true},
        Launch{"mpirun in an allocation, across",
               {{"OMPI_COMM_WORLD_SIZE", "6"},
                {"OMPI_COMM_WORLD_LOCAL_SIZE", "2"},
                {"SLURM_STEP_NUM_NODES", "1"},
                {"PMIX_RANK", "0"}},
               false},
        Launch{"mpirun without its local count", {{"OMPI_COMM_WORLD_SIZE", "4"}}, false},
        Launch{"srun on one node", {{"SLURM_STEP_NUM_NODES", "1"}, {"PMIX_RANK", "1"}}, true},
        Launch{"srun on three nodes", {{"SLURM_STEP_NUM_NODES", "3"}, {"PMIX_RANK", "1"}}, false},
        Launch{"another PMIx launcher", {{"PMIX_RANK", "1"}}, false}),
    [](const testing::TestParamInfo<Launch>& info) { return std::to_string(info.index); });

}  // namespace

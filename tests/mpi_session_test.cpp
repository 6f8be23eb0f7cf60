// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The glyphrank authors
// Which launches count as a job on one host, from the environment a launcher gives each
// process before MPI_Init, and the defaults such a job gets, each kept where the environment
// already chooses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "mpi/session.h"

namespace {

// Two groups of tests reach the launch detection by different routes. The table cases hand
// job_on_one_host a lookup backed by a map, so the real environment plays no part in them. The
// fixture cases call default_to_one_host_transports, which takes no lookup, so they change the
// real environment with setenv and read the outcome back with getenv. That second group relies on
// its fixture to clear the variables beforehand and put them back afterwards.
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
        // Null for an absent name, as std::getenv gives; otherwise a pointer into the map of the
        // test parameter, which outlives the call.
        return found == launch.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(job_on_one_host(lookup), launch.one_host) << launch.what;
}

// Tests are named by index because the descriptions hold spaces and commas, which a GoogleTest
// name may not; a case inserted midway renumbers those after it. Open MPI's counts outrank
// Slurm's: sizes 6 and 2 give false although SLURM_STEP_NUM_NODES is 1.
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

// The variables the defaults touch and those that decide, restored after each case.
class OneHostDefaults : public testing::Test {
  protected:
    // Clearing keeps a launcher or user setting around the test run itself from deciding the
    // outcome.
    void SetUp() override {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            // Copied before the unsetenv below, which may invalidate the pointer. An absent
            // variable gets no entry, so TearDown can tell unset from set but empty.
            if (value != nullptr) saved_[name] = value;
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const char* name : NAMES) {
            const auto found = saved_.find(name);
            if (found == saved_.end()) {
                unsetenv(name);
            } else {
                // The 1 overwrites what the test left; with 0 that value would survive.
                setenv(name, found->second.c_str(), 1);
            }
        }
    }
    static std::string value(const char* name) {
        const char* set = std::getenv(name);
        return set == nullptr ? "(unset)" : set;
    }

    // Drives both clearing and restoring: a variable that a test sets but this list lacks would
    // leak into later tests of the process.
    static constexpr const char* NAMES[] = {"OMPI_MCA_pml",
                                            "OMPI_MCA_btl",
                                            "HWLOC_COMPONENTS",
                                            "OMPI_COMM_WORLD_SIZE",
                                            "OMPI_COMM_WORLD_LOCAL_SIZE",
                                            "SLURM_STEP_NUM_NODES",
                                            "PMIX_RANK"};

  private:
    std::map<std::string, std::string> saved_;
};

// Each default alone where the user chose none, and each choice of the user's kept, the others
// set beside it.
TEST_F(OneHostDefaults, AreSetForAJobOnOneHostAndKeepWhatIsChosen) {
    const std::pair<const char*, const char*> defaults[] = {{"OMPI_MCA_pml", "ob1"},
                                                            {"OMPI_MCA_btl", "self,vader"},
                                                            {"HWLOC_COMPONENTS", "-pci,-linuxio"}};
    for (const auto& [chosen, unused] : defaults) {
        SCOPED_TRACE(chosen);
        // The previous round left all three set, and they would now pass for the user's choices.
        for (const auto& [name, value_set] : defaults) unsetenv(name);
        setenv("OMPI_COMM_WORLD_SIZE", "4", 1);
        setenv("OMPI_COMM_WORLD_LOCAL_SIZE", "4", 1);
        setenv(chosen, "the user's", 1);
        default_to_one_host_transports();
        for (const auto& [name, default_value] : defaults) {
            // With OMPI_MCA_btl chosen, for example, it must still read "the user's" while
            // OMPI_MCA_pml reads "ob1".
            EXPECT_EQ(value(name), std::string(name) == chosen ? "the user's" : default_value)
                << name;
        }
    }
}

TEST_F(OneHostDefaults, AreNotSetAcrossHosts) {
    // SetUp removed Open MPI's counts, so the node count of 3 decides.
    setenv("SLURM_STEP_NUM_NODES", "3", 1);
    setenv("PMIX_RANK", "2", 1);
    default_to_one_host_transports();
    for (const char* name : {"OMPI_MCA_pml", "OMPI_MCA_btl", "HWLOC_COMPONENTS"}) {
        EXPECT_EQ(value(name), "(unset)") << name;
    }
}

}  // namespace

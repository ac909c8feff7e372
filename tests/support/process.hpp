#pragma once
// Running a program (the executable, a tool) from a test and collecting its output.
#include <string>
#include <vector>

namespace mf::test {

struct ProcessResult {
    int exit_status = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Spawns argv[0] (a path, no shell) with stdin on /dev/null and collects
// stdout and stderr until it exits. `env` entries ("NAME=value") replace or
// add to the test's own environment for the child.
ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

}  // namespace mf::test

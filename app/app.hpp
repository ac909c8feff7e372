#pragma once
namespace mf::app {

// Parses the command line, sets up the world and runs it; returns the exit
// status: 0, or 2 when a command failed or a scene did not load.
int run(int argc, char** argv);

}  // namespace mf::app

#pragma once
namespace mf::app {
// Parses the command line, sets up the world and runs it; returns the exit status.
int run(int argc, char** argv);
}

/*
 * Passes the process arguments to run and returns its exit status.
 */
#include "app/app.hpp"

int main(int argc, char** argv) { return mf::app::run(argc, argv); }

// Entry point of the benchmark executable; the groups live in the other files.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();

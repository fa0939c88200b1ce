// The heap allocations of the benchmark program, counted by its own operator new (defined in
// variables_bench.cpp): benchmarks report how many fell inside their timed loops.
#pragma once

#include <benchmark/benchmark.h>

// Allocations made so far by the whole program.
long BenchAllocationCount();

// Sets the counter "allocs" to the allocations per iteration since `before`.
void ReportAllocationsSince(benchmark::State& state, long before);

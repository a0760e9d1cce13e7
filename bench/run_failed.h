// Whether a benchmark's run gave no time to report: it stopped on an error
// or was skipped. Benchmark 1.8 replaced the run's error flag by its skip
// state; the one the installed library has is used.
#pragma once

#include <benchmark/benchmark.h>

namespace bench_detail {

template <typename Run>
auto RunFailed(const Run& run, int) -> decltype(bool(run.skipped)) {
    return bool(run.skipped);
}

template <typename Run>
bool RunFailed(const Run& run, long) {
    return run.error_occurred;
}

}  // namespace bench_detail

inline bool RunFailed(const benchmark::BenchmarkReporter::Run& run) { return bench_detail::RunFailed(run, 0); }

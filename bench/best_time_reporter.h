// A console reporter that also keeps, per benchmark function, its best over
// all its rounds: the fastest time per iteration, the least CPU time and the
// highest value of each counter (a rate's best round). The machine is
// shared, and peers measured in turns are compared by their best round.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench_detail {

// Whether a run gave no time to report: it stopped on an error or was
// skipped. Benchmark 1.8 replaced the run's error flag by its skip state; the
// one the installed library has is used.
template <typename Run>
auto RunFailed(const Run& run, int) -> decltype(bool(run.skipped)) {
    return bool(run.skipped);
}

template <typename Run>
bool RunFailed(const Run& run, long) {
    return run.error_occurred;
}

}  // namespace bench_detail

class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!bench_detail::RunFailed(run, 0) && run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                const std::string& name = run.run_name.function_name;
                KeepLeast(seconds_, name, run.real_accumulated_time / double(run.iterations));
                KeepLeast(cpuSeconds_, name, run.cpu_accumulated_time / double(run.iterations));
                for (const auto& [counter, value] : run.counters) {
                    auto [entry, made] = counters_.try_emplace({name, counter}, value.value);
                    if (!made) entry->second = std::max(entry->second, value.value);
                }
            }
    }

    // Seconds per iteration of the benchmark's best round, 0 when it never ran.
    double Of(const std::string& name) const { return Find(seconds_, name); }
    // CPU seconds per iteration of the benchmark's thriftiest round.
    double CpuOf(const std::string& name) const { return Find(cpuSeconds_, name); }
    // The highest value the benchmark's counter took in a round, 0 when none
    // gave it.
    double CounterOf(const std::string& name, const std::string& counter) const {
        return Find(counters_, std::make_pair(name, counter));
    }

private:
    static void KeepLeast(std::map<std::string, double>& best, const std::string& name, double seconds) {
        auto [entry, made] = best.try_emplace(name, seconds);
        if (!made) entry->second = std::min(entry->second, seconds);
    }
    template <typename Key>
    static double Find(const std::map<Key, double>& best, const Key& key) {
        const auto found = best.find(key);
        return found == best.end() ? 0 : found->second;
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, double> cpuSeconds_;
    std::map<std::pair<std::string, std::string>, double> counters_;
};

// A console reporter that also keeps, per benchmark function, the fastest
// time per iteration over all its rounds, and the least CPU time: the
// machine is shared, and peers measured in turns are compared by their best
// round.
#pragma once

#include "run_failed.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!RunFailed(run) && run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                const double each = run.real_accumulated_time / double(run.iterations);
                Keep(seconds_, run.run_name.function_name, each);
                Keep(cpuSeconds_, run.run_name.function_name, run.cpu_accumulated_time / double(run.iterations));
            }
    }

    // Seconds per iteration of the benchmark's best round, 0 when it never ran.
    double Of(const std::string& name) const { return Find(seconds_, name); }
    // CPU seconds per iteration of the benchmark's thriftiest round.
    double CpuOf(const std::string& name) const { return Find(cpuSeconds_, name); }

private:
    static void Keep(std::map<std::string, double>& best, const std::string& name, double seconds) {
        auto [entry, made] = best.try_emplace(name, seconds);
        if (!made) entry->second = std::min(entry->second, seconds);
    }
    static double Find(const std::map<std::string, double>& best, const std::string& name) {
        const auto found = best.find(name);
        return found == best.end() ? 0 : found->second;
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, double> cpuSeconds_;
};

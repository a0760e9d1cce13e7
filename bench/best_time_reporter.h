// A console reporter that also keeps, per benchmark function, the fastest
// time per iteration over all its rounds: the machine is shared, and peers
// measured in turns are compared by their best round.
#pragma once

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
            if (!run.error_occurred && run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                const double each = run.real_accumulated_time / double(run.iterations);
                auto [entry, made] = seconds_.try_emplace(run.run_name.function_name, each);
                if (!made) entry->second = std::min(entry->second, each);
            }
    }

    // Seconds per iteration of the benchmark's best round, 0 when it never ran.
    double Of(const std::string& name) const {
        const auto found = seconds_.find(name);
        return found == seconds_.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> seconds_;
};

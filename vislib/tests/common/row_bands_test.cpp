// Rows split into bands: each row run exactly once, whatever the split, also
// with two threads handing in jobs at once; the workers leave no CPU spent
// once a job is done.
#include "common/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace vislib::test {
namespace {

// How often each row was run by one job.
std::vector<int> RowCounts(int rows, int bands) {
    std::vector<std::atomic<int>> counts(static_cast<size_t>(std::max(rows, 0)));
    RunInRowBands(rows, bands, [&](int first, int end) {
        for (int y = first; y < end; ++y) counts[static_cast<size_t>(y)].fetch_add(1);
    });
    std::vector<int> result;
    for (const auto& count : counts) result.push_back(count.load());
    return result;
}

TEST(RowBands, EveryRowRunsOnceForEachSplit) {
    const struct {
        int rows;
        int bands;
    } rows[] = {{0, 8}, {1, 8}, {7, 8}, {8, 8}, {1080, 8}, {1081, 3}, {5, 1}, {5, 0}, {100, 64}};
    // The first image row run other than once ends that split only.
    const auto checkSplit = [](int rows, int bands) {
        const std::vector<int> counts = RowCounts(rows, bands);
        for (size_t y = 0; y < counts.size(); ++y) ASSERT_EQ(counts[y], 1) << "row " << y;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.rows) + " rows in " + std::to_string(row.bands) + " bands");
        checkSplit(row.rows, row.bands);
    }
}

TEST(RowBands, JobsFromTwoThreadsTakeTurns) {
    const auto many = [] {
        for (int i = 0; i < 300; ++i) {
            const std::vector<int> counts = RowCounts(97 + i % 5, 8);
            for (int count : counts) ASSERT_EQ(count, 1);
        }
    };
    std::thread other(many);
    many();
    other.join();
}

TEST(RowBands, WorkersSleepBetweenJobs) {
    RowCounts(1000, 8);
    const std::clock_t before = std::clock();  // CPU time of every thread of the process
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double spentSeconds = double(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(spentSeconds, 0.02);
}

}  // namespace
}  // namespace vislib::test

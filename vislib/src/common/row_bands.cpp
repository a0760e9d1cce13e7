// The band pool: workers started on first use, as many as the machine has
// cores up to the bands asked for, blocked on a condition variable between
// jobs. A job hands out its bands one at a time, the caller taking bands
// too, so a worker slow to wake costs nothing but its share. The pool
// is never destroyed: its threads stay blocked until the process ends.
#include "common/row_bands.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vislib {

namespace {

constexpr int kMaxWorkers = 7;

class BandPool {
public:
    void Run(int rows, int bands, const std::function<void(int, int)>& band) {
        const std::lock_guard<std::mutex> turn(turn_);
        StartWorkers(bands - 1);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            band_ = &band;
            rows_ = rows;
            bands_ = bands;
            nextBand_ = 0;
            bandsLeft_ = bands;
            ++job_;
        }
        wake_.notify_all();
        TakeBands();
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return bandsLeft_ == 0; });
        band_ = nullptr;
    }

private:
    void StartWorkers(int wanted) {
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const int target = std::min({wanted, cores - 1, kMaxWorkers});
        while (static_cast<int>(workers_) < target) {
            std::thread(&BandPool::Work, this).detach();
            ++workers_;
        }
    }

    void Work() {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return job_ != seen; });
                seen = job_;
            }
            TakeBands();
        }
    }

    // Runs bands while the job has any left; the last one done wakes the
    // caller. Bands are handed out under the lock, so a worker that wakes
    // after its job ended finds none, and never the next job's half set.
    void TakeBands() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (band_ && nextBand_ < bands_) {
            const int index = nextBand_++;
            const std::function<void(int, int)>& band = *band_;
            const int first = static_cast<int>(std::int64_t{rows_} * index / bands_);
            const int end = static_cast<int>(std::int64_t{rows_} * (index + 1) / bands_);
            lock.unlock();
            band(first, end);
            lock.lock();
            if (--bandsLeft_ == 0) done_.notify_one();
        }
    }

    std::mutex turn_;  // one job at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int, int)>* band_ = nullptr;  // the job, under mutex_
    int rows_ = 0;
    int bands_ = 0;
    int nextBand_ = 0;       // the next band to hand out, under mutex_
    int bandsLeft_ = 0;      // bands not yet finished, under mutex_
    std::uint64_t job_ = 0;  // counts jobs, under mutex_
    unsigned workers_ = 0;   // under turn_
};

BandPool& ThePool() {
    static BandPool* const pool = new BandPool();  // never destroyed: workers wait on it to the end
    return *pool;
}

}  // namespace

void RunInRowBands(int rows, int bands, const std::function<void(int, int)>& band) {
    bands = std::min(bands, rows);
    if (bands <= 1) {
        if (rows > 0) band(0, rows);
        return;
    }
    ThePool().Run(rows, bands, band);
}

}  // namespace vislib

#include "capture/read_ahead_worker.h"

#include <utility>

namespace vislib {

ReadAheadWorker::~ReadAheadWorker() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAheadWorker::Start(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
    }
    if (!thread_.joinable()) {
        thread_ = std::thread(&ReadAheadWorker::Work, this);
        return;
    }
    changed_.notify_all();
}

bool ReadAheadWorker::Recall() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (job_) {
        job_ = nullptr;
        return true;
    }
    changed_.wait(lock, [this] { return !running_; });
    return false;
}

// A job left when quitting is dropped: only the capture going away quits,
// and nobody is left to take what the job would make.
void ReadAheadWorker::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return job_ || quitting_; });
        if (quitting_) return;
        const std::function<void()> job = std::exchange(job_, nullptr);
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace vislib

// A thread of one capture's own that does its next piece of work while the
// caller is busy with the last frame: one job at a time, the thread started
// with the first job, asleep between jobs and joined when the worker goes.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vislib {

class ReadAheadWorker {
public:
    ReadAheadWorker() = default;
    ~ReadAheadWorker();  // finishes the job in hand, then ends the thread
    ReadAheadWorker(const ReadAheadWorker&) = delete;
    ReadAheadWorker& operator=(const ReadAheadWorker&) = delete;

    // Hands over a job; the one before must be done or recalled. A job
    // catches what it throws: nothing is left to take it on the thread.
    void Start(std::function<void()> job);

    // Takes back the job started last when the thread has not begun it, and
    // says so; else returns once the job is done (at once when there is none).
    bool Recall();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;  // handed over and not yet begun, under mutex_
    bool running_ = false;       // the thread is in a job, under mutex_
    bool quitting_ = false;      // under mutex_
    std::thread thread_;
};

}  // namespace vislib

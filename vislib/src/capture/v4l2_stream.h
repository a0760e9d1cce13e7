// The device's memory-mapped streaming: buffers requested and mapped,
// queued, the stream started; each frame waited for with poll (the device
// sets the pace), dequeued, and held until the next one is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/v4l2_file.h"

namespace vislib {

class V4l2Stream {
public:
    explicit V4l2Stream(const V4l2File& file) : file_(file) {}
    ~V4l2Stream() { Stop(); }
    V4l2Stream(const V4l2Stream&) = delete;
    V4l2Stream& operator=(const V4l2Stream&) = delete;

    // False when the device refuses (another program streams from it).
    bool Start();
    void Stop();

    // Gives the held frame's buffer back and waits up to `timeoutMs` for the
    // next intact frame; false when none comes (the device was unplugged,
    // stalls, or sends only damaged frames).
    bool Next(int timeoutMs);

    // The held frame's bytes; null when none is held.
    const uint8_t* Frame() const;
    size_t FrameBytes() const { return heldBytes_; }

private:
    struct Mapping {
        void* address;
        size_t length;
    };

    bool MapBuffers(uint32_t count);
    bool Queue(uint32_t index) const;
    bool Dequeue();
    bool GiveBackHeld();  // false when the device refuses the buffer
    bool WaitReadable(int timeoutMs) const;

    const V4l2File& file_;
    std::vector<Mapping> buffers_;
    bool streaming_ = false;
    int held_ = -1;  // index of the dequeued buffer, -1 for none
    size_t heldBytes_ = 0;
    bool heldIntact_ = false;  // not marked damaged by the driver, not empty
};

}  // namespace vislib

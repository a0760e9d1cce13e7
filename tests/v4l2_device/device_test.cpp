// The emulated webcam answers as a webcam's driver does: checked through the
// plain system calls, with the library preloaded.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The errno of a failed ioctl, 0 for success.
int Ioctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument) == 0 ? 0 : errno; }

class Node {
public:
    // Opened non-blocking, so that DQBUF without a ready frame reports EAGAIN at once and the
    // tests do their waiting in poll.
    explicit Node(const char* path = "/dev/video0") : fd_(::open(path, O_RDWR | O_NONBLOCK)) {}
    ~Node() {
        // A failed open leaves -1, which must not be closed. Closing a streaming node also gives
        // up its buffers, which frees the camera for the next test.
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

v4l2_format Format(uint32_t fourcc, uint32_t width, uint32_t height) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    return format;
}

v4l2_requestbuffers Buffers(uint32_t count) {
    v4l2_requestbuffers request{};
    request.count = count;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    return request;
}

v4l2_buffer Buffer(uint32_t index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

// Each test gets an empty control directory in which the presence of a file such as unplug0 or
// damaged0 steers the emulated camera. The process id in its name keeps test processes running
// side by side apart.
class EmulatedDevice : public ::testing::Test {
protected:
    void SetUp() override {
        control_ = std::filesystem::temp_directory_path() / ("v4l2-device-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(control_);
        setenv("V4L2_EMU_CONTROL", control_.c_str(), 1);
        // A test may have set a node list, and the environment outlasts the test, so each one
        // starts without it.
        unsetenv("V4L2_EMU_NODES");
    }
    // Removing the directory also takes away unplug0, so a camera unplugged in one test is not
    // left so for the next.
    void TearDown() override { std::filesystem::remove_all(control_); }
    void Unplug() const { std::ofstream(control_ / "unplug0"); }

    std::filesystem::path control_;
};

TEST_F(EmulatedDevice, IsAStreamingCameraWithoutReadOrWrite) {
    Node node;
    ASSERT_GE(node.fd(), 0);
    v4l2_capability capability{};
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_QUERYCAP, &capability), 0);
    // READWRITE is in the mask but not in the expected value, so the check fails if the node ever
    // claims to support read().
    EXPECT_EQ(capability.device_caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_READWRITE),
              uint32_t(V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING));
    char byte;
    EXPECT_EQ(::read(node.fd(), &byte, 1), -1);
    EXPECT_EQ(errno, EINVAL);
    v4l2_std_id standard;
    EXPECT_EQ(Ioctl(node.fd(), VIDIOC_G_STD, &standard), ENOTTY) << "a webcam has no TV standard";
    v4l2_cropcap crop{};
    EXPECT_EQ(Ioctl(node.fd(), VIDIOC_CROPCAP, &crop), ENOTTY);

    EXPECT_LT(::open("/dev/video2", O_RDWR), 0) << "only the two nodes exist";
    EXPECT_EQ(errno, ENOENT);
    setenv("V4L2_EMU_NODES", "0,1:metadata", 1);
    Node metadata("/dev/video1");
    ASSERT_EQ(Ioctl(metadata.fd(), VIDIOC_QUERYCAP, &capability), 0);
    // The metadata node must name metadata capture and not video capture; device_caps is checked
    // because the capabilities field covers the whole device and holds both.
    EXPECT_EQ(capability.device_caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE), uint32_t(V4L2_CAP_META_CAPTURE));
}

TEST_F(EmulatedDevice, FormatsSizesAndRatesComeToTheNearestOffered) {
    Node node;
    // The rows cover a size between offered ones, one above the largest, a pixel format the camera
    // lacks (NV12 falls back to YUYV with its size kept) and a zero size, which comes to the
    // smallest.
    const struct {
        uint32_t fourcc, width, height;
        uint32_t gotFourcc, gotWidth, gotHeight;
    } rows[] = {{V4L2_PIX_FMT_YUYV, 300, 200, V4L2_PIX_FMT_YUYV, 320, 240},
                {V4L2_PIX_FMT_MJPEG, 1920, 1080, V4L2_PIX_FMT_MJPEG, 1280, 720},
                {V4L2_PIX_FMT_NV12, 640, 480, V4L2_PIX_FMT_YUYV, 640, 480},
                {V4L2_PIX_FMT_YUYV, 0, 0, V4L2_PIX_FMT_YUYV, 160, 120}};
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const auto& row) {
        v4l2_format format = Format(row.fourcc, row.width, row.height);
        ASSERT_EQ(Ioctl(node.fd(), VIDIOC_TRY_FMT, &format), 0);
        EXPECT_EQ(format.fmt.pix.pixelformat, row.gotFourcc);
        EXPECT_EQ(format.fmt.pix.width, row.gotWidth);
        EXPECT_EQ(format.fmt.pix.height, row.gotHeight);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + " asked");
        checkRow(row);
    }
    v4l2_frmivalenum interval{};
    interval.pixel_format = V4L2_PIX_FMT_YUYV;
    interval.width = 640;
    interval.height = 480;
    std::vector<uint32_t> rates;
    // Raising the index is enough between calls, because the answer leaves the pixel format and
    // size in place. The loop ends at the EINVAL given past the last interval.
    for (; Ioctl(node.fd(), VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index)
        rates.push_back(interval.discrete.denominator / interval.discrete.numerator);
    EXPECT_EQ(rates, (std::vector<uint32_t>{30, 15}));
    // Starts over at index 0. The loop left the index past the end, which alone would give EINVAL
    // and hide whether the size was checked.
    interval = {};
    interval.pixel_format = V4L2_PIX_FMT_YUYV;
    interval.width = 641;
    interval.height = 480;
    EXPECT_EQ(Ioctl(node.fd(), VIDIOC_ENUM_FRAMEINTERVALS, &interval), EINVAL) << "not an offered size";

    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Nearness counts in frames per second here: 20 is 5 away from 15 but 10 from 30. As durations
    // the two would tie, since 50 ms lies midway between 33.3 and 66.7 ms.
    parameters.parm.capture.timeperframe = {1, 20};
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_S_PARM, &parameters), 0);
    EXPECT_EQ(parameters.parm.capture.timeperframe.denominator, 15u) << "20 fps is nearest 15";
    // Puts the rate back, because the device keeps it after the file is closed and the streaming
    // tests count on 1/30 s.
    parameters.parm.capture.timeperframe = {1, 30};
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_S_PARM, &parameters), 0);
}

TEST_F(EmulatedDevice, ControlsClampAndSetAllOrNothing) {
    Node node;
    v4l2_control brightness{V4L2_CID_BRIGHTNESS, 300};
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_S_CTRL, &brightness), 0);
    // S_CTRL does not write the clamped value back, so it has to be read. Zeroing the field first
    // proves that G_CTRL filled it in.
    brightness.value = 0;
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_G_CTRL, &brightness), 0);
    EXPECT_EQ(brightness.value, 255) << "clamped to the range";

    v4l2_ext_control controls[2] = {};
    controls[0].id = V4L2_CID_BRIGHTNESS;
    controls[0].value = 128;
    controls[1].id = V4L2_CID_HUE;  // a webcam may lack it: this one does
    v4l2_ext_controls list{};
    list.which = V4L2_CTRL_WHICH_CUR_VAL;
    list.count = 2;
    list.controls = controls;
    EXPECT_EQ(Ioctl(node.fd(), VIDIOC_S_EXT_CTRLS, &list), EINVAL);
    // The second control is at fault, yet the index equals the count of 2, which means that
    // nothing was applied. The try below gives 1, the position of the missing control.
    EXPECT_EQ(list.error_idx, 2u) << "a refused set names no control";
    EXPECT_EQ(Ioctl(node.fd(), VIDIOC_TRY_EXT_CTRLS, &list), EINVAL);
    EXPECT_EQ(list.error_idx, 1u) << "a refused try names the one at fault";
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_G_CTRL, &brightness), 0);
    EXPECT_EQ(brightness.value, 255) << "nothing was set";
    // Leaves out the missing control, so the same list now passes and brightness goes from 255 to
    // 128.
    list.count = 1;
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_S_EXT_CTRLS, &list), 0);
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_G_CTRL, &brightness), 0);
    EXPECT_EQ(brightness.value, 128);

    v4l2_querymenu item{};
    item.id = V4L2_CID_POWER_LINE_FREQUENCY;
    // The menu has items 0 to 2, so this is the first index past its end.
    item.index = 3;
    EXPECT_EQ(Ioctl(node.fd(), VIDIOC_QUERYMENU, &item), EINVAL);

    // The temperature is inactive while the white balance is automatic.
    v4l2_queryctrl temperature{};
    temperature.id = V4L2_CID_WHITE_BALANCE_TEMPERATURE;
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_QUERYCTRL, &temperature), 0);
    EXPECT_EQ(temperature.flags, uint32_t(V4L2_CTRL_FLAG_INACTIVE));
    v4l2_control automatic{V4L2_CID_AUTO_WHITE_BALANCE, 0};
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_S_CTRL, &automatic), 0);
    // The structure can be used again as it is: the answer kept the control's own id, so this is
    // an exact lookup and not a step to the next control.
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_QUERYCTRL, &temperature), 0);
    EXPECT_EQ(temperature.flags, 0u);
    // Control values outlive the file, so the default is put back for whatever runs later in this
    // process.
    automatic.value = 1;
    ASSERT_EQ(Ioctl(node.fd(), VIDIOC_S_CTRL, &automatic), 0);
}

TEST_F(EmulatedDevice, OneStreamerAFrameEachIntervalDamagedFramesAndUnplugging) {
    Node streamer, other;
    v4l2_requestbuffers request = Buffers(4);
    ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_REQBUFS, &request), 0);
    EXPECT_EQ(Ioctl(other.fd(), VIDIOC_REQBUFS, &request), EBUSY) << "a second streamer";
    v4l2_format format = Format(V4L2_PIX_FMT_YUYV, 320, 240);
    EXPECT_EQ(Ioctl(other.fd(), VIDIOC_S_FMT, &format), EBUSY);
    // Even the owner may not change the format, since its buffers are sized for the current one.
    // The refusal is also why the frames below are still 640 x 480.
    EXPECT_EQ(Ioctl(streamer.fd(), VIDIOC_S_FMT, &format), EBUSY) << "not over allocated buffers";

    std::vector<std::pair<void*, size_t>> maps;
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer = Buffer(index);
        ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_QUERYBUF, &buffer), 0);
        // The length and offset come from QUERYBUF; the offset is what tells the device which
        // buffer is meant.
        maps.emplace_back(mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, streamer.fd(), buffer.m.offset),
                          buffer.length);
        ASSERT_NE(maps.back().first, MAP_FAILED);
        ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_QBUF, &buffer), 0);
    }
    // A frame only once an interval (1/30 s) has passed since the stream began.
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_STREAMON, &type), 0);
    v4l2_buffer buffer = Buffer(0);
    const int early = Ioctl(streamer.fd(), VIDIOC_DQBUF, &buffer);
    // On a busy machine more than 33 ms may pass before this first DQBUF, so success is accepted
    // too, provided an interval has really gone by. The buffer then goes back, so that all four
    // are in use again.
    if (early != EAGAIN) {
        EXPECT_EQ(early, 0);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(33)) << "a frame before its time";
        ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_QBUF, &buffer), 0);
    }
    pollfd entry{streamer.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 1000), 1);
    EXPECT_EQ(entry.revents, POLLIN);
    ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_DQBUF, &buffer), 0);
    // After an early EAGAIN no frame had been taken, so the first one must be number 0. However
    // late the poll returns, a queued buffer was there to hold it.
    if (early == EAGAIN) {
        EXPECT_EQ(buffer.sequence, 0u);
    }
    // YUYV takes two bytes a pixel, so a whole frame is 614400 bytes.
    EXPECT_EQ(buffer.bytesused, 640u * 480 * 2);
    pollfd bystander{other.fd(), POLLIN, 0};
    EXPECT_EQ(poll(&bystander, 1, 1000), 1);
    // POLLERR is reported although only POLLIN was asked for, so a file without a stream returns
    // at once and does not sit out the timeout.
    EXPECT_EQ(bystander.revents, POLLERR) << "nothing to wait for on a file that does not stream";

    // Damaged frames: the odd-numbered ones cut short and marked.
    std::ofstream(control_ / "damaged0");
    // One buffer goes round while the other three stay in the queue. The checks use the frame's
    // sequence and not i, because the numbering continues from the frames before.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_QBUF, &buffer), 0);
        ASSERT_EQ(poll(&entry, 1, 1000), 1);
        ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_DQBUF, &buffer), 0);
        const bool odd = buffer.sequence % 2 == 1;
        EXPECT_EQ(bool(buffer.flags & V4L2_BUF_FLAG_ERROR), odd) << "frame " << buffer.sequence;
        // A damaged frame reports half its length: 307200 bytes, not 614400.
        EXPECT_EQ(buffer.bytesused, odd ? 640u * 480 : 640u * 480 * 2) << "frame " << buffer.sequence;
    }
    std::filesystem::remove(control_ / "damaged0");

    // A count of 0 asks to free the buffers, which is refused while the mappings above exist.
    request = Buffers(0);
    EXPECT_EQ(Ioctl(streamer.fd(), VIDIOC_REQBUFS, &request), EBUSY) << "buffers still mapped";

    Unplug();
    // The buffer is dequeued and could be queued again, so ENODEV can only come from the
    // unplugging.
    ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_QBUF, &buffer), ENODEV);
    ASSERT_EQ(poll(&entry, 1, 1000), 1);
    EXPECT_EQ(entry.revents, POLLERR | POLLHUP);
    EXPECT_LT(::open("/dev/video0", O_RDWR), 0);
    // The mappings are undone only after the unplugging, as an application would that learns of it
    // in the middle of a stream.
    for (const auto& [address, length] : maps) munmap(address, length);
}

// A webcam settling its exposure: the stream's first frame comes late, the
// frames after it at the rate (the device stamps each frame with its time).
TEST_F(EmulatedDevice, FirstFrameComesAsLateAsAsked) {
    // Set only around the open, so the lateness must be taken up there and no other test sees it.
    setenv("V4L2_EMU_FIRST_FRAME_LATE_MS", "300", 1);
    Node streamer;
    unsetenv("V4L2_EMU_FIRST_FRAME_LATE_MS");
    v4l2_requestbuffers request = Buffers(2);
    ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_REQBUFS, &request), 0);
    // Both buffers are queued before the stream starts, so frames 0 and 1 each find one even if
    // this test is slow to poll.
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer = Buffer(index);
        ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_QBUF, &buffer), 0);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    timespec start{};
    // Taken before STREAMON, so the stream's own start cannot lie earlier and the lower bound
    // below holds.
    clock_gettime(CLOCK_MONOTONIC, &start);
    ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_STREAMON, &type), 0);
    pollfd entry{streamer.fd(), POLLIN, 0};
    std::vector<double> stamps;  // seconds after STREAMON
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(poll(&entry, 1, 2000), 1);
        v4l2_buffer buffer = Buffer(0);
        ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_DQBUF, &buffer), 0);
        EXPECT_EQ(buffer.sequence, uint32_t(i));
        // Seconds and the smaller parts are subtracted separately, which keeps the precision of a
        // double; a negative nanosecond part evens out in the sum.
        stamps.push_back(double(buffer.timestamp.tv_sec - start.tv_sec) +
                         (double(buffer.timestamp.tv_usec) * 1e3 - double(start.tv_nsec)) / 1e9);
        ASSERT_EQ(Ioctl(streamer.fd(), VIDIOC_QBUF, &buffer), 0);
    }
    // The first frame is due the lateness plus one interval after the start, about 0.333 s. There
    // is only a lower bound, as STREAMON itself may be slow; the millisecond allows for rounding
    // to microseconds.
    EXPECT_GE(stamps[0], 0.300 + 1.0 / 30 - 0.001);
    // Both stamps come from the device's timeline and not from when the test looked, so their
    // distance can be checked closely even on a busy machine.
    EXPECT_NEAR(stamps[1] - stamps[0], 1.0 / 30, 0.001);
}

}  // namespace

// The system-call boundary: the C library's file functions, interposed by
// LD_PRELOAD, answer for /dev/video0 and /dev/video1 as a webcam's driver
// would, and pass everything else on to the next definition.
//
// Environment, read when the node is used:
//   V4L2_EMU_NODES    the nodes present, "0,1" when unset ("1": only the
//                     second camera; "": none; "0,1:metadata": node 1 is the
//                     metadata node a UVC webcam adds beside its camera).
//                     Other /dev/video* are absent, so the machine's own
//                     cameras never answer a test.
//   V4L2_EMU_CONTROL  a folder; while a file "unplug<N>" exists in it,
//                     camera N is unplugged: it no longer opens, and every
//                     call on a file still open fails with ENODEV (poll
//                     reports POLLERR | POLLHUP), as after a USB disconnect.
//                     While a file "damaged<N>" exists, camera N hands out
//                     every odd-numbered frame damaged (cut short, marked
//                     V4L2_BUF_FLAG_ERROR), as a webcam's driver does after a
//                     lost USB packet; while "broken<N>" exists, every frame.
//   V4L2_EMU_FIRST_FRAME_LATE_MS  milliseconds by which each stream's first
//                     frame comes late, as a webcam's while it settles its
//                     exposure (read when a node is opened; unset: 0).
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera_model.h"
#include "device.h"

namespace v4l2_device {
namespace {

constexpr int kTrackedFds = 65536;  // files above this number are never the emulated nodes'
constexpr const char kNodePrefix[] = "/dev/video";

template <class Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

#define NEXT(name) static auto* const next_##name = Next<decltype(::name)>(#name)

struct Mapping {
    Device* device;
    off_t offset;
    uint64_t generation;
};

struct Emulation {
    std::recursive_mutex mutex;  // the device's own munmap and close come back through here
    std::map<int, std::unique_ptr<Device>> devices;    // by node number, made at first open
    std::map<int, std::unique_ptr<OpenFile>> files;    // by file descriptor
    std::map<uintptr_t, Mapping> mappings;             // by address
};

Emulation& State() {
    static auto* state = new Emulation;  // never destroyed: files may close during exit
    return *state;
}

std::atomic<bool> gEmulatedFd[kTrackedFds];
std::atomic<int> gLiveMappings{0};

bool IsEmulated(int fd) { return fd >= 0 && fd < kTrackedFds && gEmulatedFd[fd].load(std::memory_order_acquire); }

// The node number of "/dev/videoN", or -1 for any other path.
int NodeNumber(const char* path) {
    if (!path || std::strncmp(path, kNodePrefix, sizeof kNodePrefix - 1) != 0) return -1;
    const char* digits = path + sizeof kNodePrefix - 1;
    if (*digits < '0' || *digits > '9') return -1;
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    return *end == '\0' && number < 1000 ? int(number) : -1;
}

enum class NodeKind { kAbsent, kCamera, kMetadata };

NodeKind ListedKind(int number) {
    const char* list = std::getenv("V4L2_EMU_NODES");
    const std::string nodes = list ? list : "0,1";
    size_t start = 0;
    while (start <= nodes.size()) {
        const size_t comma = std::min(nodes.find(',', start), nodes.size());
        const std::string item = nodes.substr(start, comma - start);
        if (!item.empty() && std::atoi(item.c_str()) == number)
            return item.find(":metadata") != std::string::npos ? NodeKind::kMetadata : NodeKind::kCamera;
        start = comma + 1;
    }
    return NodeKind::kAbsent;
}

bool ControlFileExists(const char* name, int number) {
    const char* folder = std::getenv("V4L2_EMU_CONTROL");
    if (!folder) return false;
    const std::string flag = std::string(folder) + "/" + name + std::to_string(number);
    return access(flag.c_str(), F_OK) == 0;
}

bool Unplugged(int number) { return ControlFileExists("unplug", number); }

Damage DamageOf(int number) {
    if (ControlFileExists("broken", number)) return Damage::kEveryFrame;
    return ControlFileExists("damaged", number) ? Damage::kOddFrames : Damage::kNone;
}

int64_t FirstFrameLateness() {
    const char* milliseconds = std::getenv("V4L2_EMU_FIRST_FRAME_LATE_MS");
    return milliseconds ? std::max(0LL, std::atoll(milliseconds)) * 1000000 : 0;
}

int Fail(int error) {
    errno = error;
    return -1;
}

int OpenNode(int number, int flags) {
    const NodeKind kind = ListedKind(number);
    if (!ModelForNode(number) || kind == NodeKind::kAbsent || Unplugged(number)) return Fail(ENOENT);
    const int fd = timerfd_create(CLOCK_MONOTONIC, ((flags & O_NONBLOCK) ? TFD_NONBLOCK : 0) |
                                                       ((flags & O_CLOEXEC) ? TFD_CLOEXEC : 0));
    if (fd < 0) return -1;
    if (fd >= kTrackedFds) {
        close(fd);
        return Fail(EMFILE);
    }
    Emulation& state = State();
    std::lock_guard lock(state.mutex);
    auto& device = state.devices[number];
    if (!device) device = std::make_unique<Device>(number, *ModelForNode(number));
    device->SetMetadataOnly(kind == NodeKind::kMetadata);
    device->SetFirstFrameLateness(FirstFrameLateness());
    state.files[fd] = std::make_unique<OpenFile>(OpenFile{fd, device.get()});
    gEmulatedFd[fd].store(true, std::memory_order_release);
    return fd;
}

// The open file of an emulated fd; the caller holds the state's lock.
OpenFile* FileOf(int fd) {
    auto found = State().files.find(fd);
    return found == State().files.end() ? nullptr : found->second.get();
}

int NodeOf(const OpenFile& file) {
    for (const auto& [number, device] : State().devices)
        if (device.get() == file.device) return number;
    return -1;
}

bool Blocking(int fd) {
    NEXT(fcntl);
    return !(next_fcntl(fd, F_GETFL) & O_NONBLOCK);
}

// A blocking DQBUF sleeps, unlocked, until the next frame is due.
int EmulatedIoctl(int fd, unsigned long request, void* argument) {
    Emulation& state = State();
    std::unique_lock lock(state.mutex);
    for (;;) {
        OpenFile* file = FileOf(fd);
        if (!file) return Fail(EBADF);
        if (Unplugged(NodeOf(*file))) return Fail(ENODEV);
        if (request == VIDIOC_DQBUF) file->device->SetDamage(DamageOf(NodeOf(*file)));
        const int error = file->device->Ioctl(*file, request, argument);
        if (error == 0) return 0;
        if (error != EAGAIN || request != VIDIOC_DQBUF || !Blocking(fd)) return Fail(error);
        const int64_t next = file->device->NextFrameTime();
        if (next < 0) return Fail(EINVAL);
        lock.unlock();
        const timespec until{time_t(next / 1000000000), long(next % 1000000000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        lock.lock();
    }
}

void* EmulatedMmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    NEXT(mmap);
    Emulation& state = State();
    std::lock_guard lock(state.mutex);
    OpenFile* file = FileOf(fd);
    int error = !file ? EBADF : Unplugged(NodeOf(*file)) ? ENODEV : (flags & MAP_SHARED) ? 0 : EINVAL;
    int memoryFd = -1;
    if (!error) error = file->device->BufferMemory(length, offset, memoryFd);
    if (error) {
        errno = error;
        return MAP_FAILED;
    }
    void* mapped = next_mmap(address, length, protection, flags, memoryFd, offset);
    if (mapped == MAP_FAILED) return mapped;
    state.mappings[reinterpret_cast<uintptr_t>(mapped)] = {file->device, offset, file->device->Mapped(offset)};
    gLiveMappings.fetch_add(1);
    return mapped;
}

void ForgetMapping(void* address) {
    Emulation& state = State();
    std::lock_guard lock(state.mutex);
    auto found = state.mappings.find(reinterpret_cast<uintptr_t>(address));
    if (found == state.mappings.end()) return;
    found->second.device->Unmapped(found->second.offset, found->second.generation);
    state.mappings.erase(found);
    gLiveMappings.fetch_sub(1);
}

// The events of an emulated file for poll, or POLLNVAL when it is not one.
short EmulatedEvents(int fd) {
    Emulation& state = State();
    std::lock_guard lock(state.mutex);
    OpenFile* file = FileOf(fd);
    if (!file) return POLLNVAL;
    if (Unplugged(NodeOf(*file))) return POLLERR | POLLHUP;
    return file->device->ReadyEvents(*file);
}

short Reported(short events, short wanted) { return short(events & (wanted | POLLERR | POLLHUP | POLLNVAL)); }

// Emulated files first answer from the device's state; when none is ready
// the kernel waits on all files at once (an emulated file's timerfd fires
// when its next frame is ready), and the device's state is read again.
int EmulatedPoll(pollfd* fds, nfds_t count, int timeout) {
    NEXT(poll);
    bool ready = false;
    for (nfds_t i = 0; i < count; ++i)
        if (IsEmulated(fds[i].fd)) ready |= Reported(EmulatedEvents(fds[i].fd), fds[i].events) != 0;
    const int result = next_poll(fds, count, ready ? 0 : timeout);
    if (result < 0) return result;
    int readyFiles = 0;
    for (nfds_t i = 0; i < count; ++i) {
        if (IsEmulated(fds[i].fd)) fds[i].revents = Reported(EmulatedEvents(fds[i].fd), fds[i].events);
        readyFiles += fds[i].revents != 0;
    }
    return readyFiles;
}

bool AnyEmulated(const pollfd* fds, nfds_t count) {
    for (nfds_t i = 0; i < count; ++i)
        if (IsEmulated(fds[i].fd)) return true;
    return false;
}

bool AnyEmulated(int count, const fd_set* sets[3]) {
    for (int fd = 0; fd < count && fd < kTrackedFds; ++fd)
        if (IsEmulated(fd))
            for (int s = 0; s < 3; ++s)
                if (sets[s] && FD_ISSET(fd, sets[s])) return true;
    return false;
}

// select over the same poll: an error counts as readable, as Linux has it.
int EmulatedSelect(int count, fd_set* read, fd_set* write, fd_set* except, timeval* timeout) {
    std::vector<pollfd> fds;
    for (int fd = 0; fd < count; ++fd) {
        short events = 0;
        if (read && FD_ISSET(fd, read)) events |= POLLIN;
        if (write && FD_ISSET(fd, write)) events |= POLLOUT;
        if (except && FD_ISSET(fd, except)) events |= POLLPRI;
        if (events) fds.push_back({fd, events, 0});
    }
    const int milliseconds =
        timeout ? int(timeout->tv_sec * 1000 + (timeout->tv_usec + 999) / 1000) : -1;
    const int result = EmulatedPoll(fds.data(), fds.size(), milliseconds);
    if (result < 0) return result;
    for (fd_set* set : {read, write, except})
        if (set) FD_ZERO(set);
    int marked = 0;
    for (const pollfd& entry : fds) {
        const bool failed = entry.revents & (POLLERR | POLLHUP | POLLNVAL);
        const auto mark = [&](fd_set* set, bool on) {
            if (set && on) {
                FD_SET(entry.fd, set);
                ++marked;
            }
        };
        mark(read, (entry.events & POLLIN) && (failed || (entry.revents & POLLIN)));
        mark(write, (entry.events & POLLOUT) && (failed || (entry.revents & POLLOUT)));
        mark(except, (entry.events & POLLPRI) && (entry.revents & POLLPRI));
    }
    return marked;
}

int OpenPath(const char* path, int flags, mode_t mode, int (*next)(const char*, int, ...)) {
    const int number = NodeNumber(path);
    if (number < 0) return next(path, flags, mode);
    return OpenNode(number, flags);
}

// Only an absolute path names a node; a relative one is the folder's own.
int OpenPathAt(int directory, const char* path, int flags, mode_t mode, int (*next)(int, const char*, int, ...)) {
    const int number = path[0] == '/' ? NodeNumber(path) : -1;
    if (number < 0) return next(directory, path, flags, mode);
    return OpenNode(number, flags);
}

mode_t ModeArgument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(arguments, int)) : 0;
}

}  // namespace
}  // namespace v4l2_device

using namespace v4l2_device;

extern "C" {

int open(const char* path, int flags, ...) {
    NEXT(open);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenPath(path, flags, mode, next_open);
}

int open64(const char* path, int flags, ...) {
    NEXT(open64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenPath(path, flags, mode, next_open64);
}

int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }

int openat(int directory, const char* path, int flags, ...) {
    NEXT(openat);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenPathAt(directory, path, flags, mode, next_openat);
}

int openat64(int directory, const char* path, int flags, ...) {
    NEXT(openat64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return OpenPathAt(directory, path, flags, mode, next_openat64);
}

int __openat_2(int directory, const char* path, int flags) { return openat(directory, path, flags); }
int __openat64_2(int directory, const char* path, int flags) { return openat64(directory, path, flags); }

int close(int fd) {
    NEXT(close);
    if (IsEmulated(fd)) {
        Emulation& state = State();
        std::lock_guard lock(state.mutex);
        if (OpenFile* file = FileOf(fd)) {
            file->device->Closed(*file);
            state.files.erase(fd);
        }
        gEmulatedFd[fd].store(false, std::memory_order_release);
    }
    return next_close(fd);
}

int ioctl(int fd, unsigned long request, ...) noexcept {
    NEXT(ioctl);
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (!IsEmulated(fd)) return next_ioctl(fd, request, argument);
    if (!argument) return Fail(EFAULT);
    return EmulatedIoctl(fd, request, argument);
}

// A webcam's node has no read or write.
ssize_t read(int fd, void* buffer, size_t count) {
    NEXT(read);
    if (IsEmulated(fd)) return Fail(EINVAL);
    return next_read(fd, buffer, count);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    NEXT(write);
    if (IsEmulated(fd)) return Fail(EINVAL);
    return next_write(fd, buffer, count);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept {
    NEXT(mmap);
    if (!IsEmulated(fd)) return next_mmap(address, length, protection, flags, fd, offset);
    return EmulatedMmap(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) noexcept {
    return mmap(address, length, protection, flags, fd, offset);
}

int munmap(void* address, size_t length) noexcept {
    NEXT(munmap);
    if (gLiveMappings.load() > 0) ForgetMapping(address);
    return next_munmap(address, length);
}

int poll(pollfd* fds, nfds_t count, int timeout) {
    NEXT(poll);
    if (!AnyEmulated(fds, count)) return next_poll(fds, count, timeout);
    return EmulatedPoll(fds, count, timeout);
}

int __poll_chk(pollfd* fds, nfds_t count, int timeout, size_t) { return poll(fds, count, timeout); }

int select(int count, fd_set* read, fd_set* write, fd_set* except, timeval* timeout) {
    NEXT(select);
    const fd_set* sets[3] = {read, write, except};
    if (!AnyEmulated(count, sets)) return next_select(count, read, write, except, timeout);
    return EmulatedSelect(count, read, write, except, timeout);
}

}  // extern "C"

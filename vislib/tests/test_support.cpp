/*
 * Gives tests throwaway folders, makes their writes fail on demand, and checks what a call left on
 * disk or raised. A small disk tries to mount a tmpfs over a temporary folder it owns, and the
 * outcome, fixed at construction, decides whether filling and unfilling work through a filler file
 * or through the file-size limit. That limit and its signal handler are shared by the whole
 * process, so they also affect files outside the folder until they are restored.
 */
#include "test_support.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <sys/mount.h>

namespace vislib::test {

namespace {

std::filesystem::path TempRoot() {
    const char* root = std::getenv("VISLIB_TEST_TMP");
    return root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
}

}  // namespace

TempDir::TempDir() {
    std::random_device seed;
    std::filesystem::create_directories(TempRoot());
    for (;;) {
        const std::string name = std::to_string(seed());
        path_ = TempRoot() / ("t" + name);
        // The result is false for a folder that already exists, and the loop then draws another
        // name; other failures throw out of the constructor.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

constexpr const char* kFillerName = ".filler";

}  // namespace

SmallDisk::SmallDisk(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    RestoreFileSizes();
    // Unmounting has to happen here, because folder_ is destroyed after this body and its removal
    // fails on a folder still mounted on. MNT_DETACH works even while files in it are open.
    if (mounted_) umount2(folder_.path().c_str(), MNT_DETACH);
}

void SmallDisk::Fill() {
    if (!mounted_) return LimitFileSizes();
    std::FILE* filler = std::fopen(file(kFillerName).c_str(), "ab");
    if (!filler) return;
    // Without a buffer, a full disk shows in the very fwrite that meets it, which is what ends the
    // loops below.
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::vector<char> page(4096, 'f');
    while (std::fwrite(page.data(), 1, page.size(), filler) == page.size()) {
    }
    while (std::fwrite(page.data(), 1, 1, filler) == 1) {
    }
    std::fclose(filler);
}

void SmallDisk::Unfill() {
    if (!mounted_) return RestoreFileSizes();
    std::filesystem::remove(file(kFillerName));
}

void SmallDisk::LimitFileSizes() {
    // A second call would otherwise save the zero limit as the one to restore.
    if (limited_) return;
    if (getrlimit(RLIMIT_FSIZE, &savedLimit_) != 0) throw std::runtime_error("getrlimit(RLIMIT_FSIZE) failed");
    // The signal is ignored before the limit drops, since the default action of SIGXFSZ ends the
    // process; restoring goes in the reverse order.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = savedLimit_;
    // Only the soft limit drops, because an unprivileged process cannot raise a lowered hard limit
    // again.
    none.rlim_cur = 0;
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
    limited_ = true;
}

void SmallDisk::RestoreFileSizes() {
    if (!limited_) return;
    setrlimit(RLIMIT_FSIZE, &savedLimit_);
    std::signal(SIGXFSZ, savedHandler_);
    limited_ = false;
}

std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // This describes a link itself and not its target, so a dangling link is recorded too.
        const auto status = entry.symlink_status();
        std::ostringstream description;
        description << static_cast<int>(status.type()) << " " << std::oct
                    << static_cast<unsigned>(status.permissions()) << " ";
        if (status.type() == std::filesystem::file_type::symlink)
            description << std::filesystem::read_symlink(entry.path()).string();
        else if (status.type() == std::filesystem::file_type::regular)
            description << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        entries[entry.path().filename().string()] = description.str();
    }
    return entries;
}

std::filesystem::path TestData() {
    const char* data = std::getenv("VISLIB_TESTDATA");
    if (!data || !*data)
        throw std::runtime_error("VISLIB_TESTDATA is not set: run the test through ctest, "
                                 "which points it at tests/data of the repository");
    return data;
}

::testing::AssertionResult RaisesCvError(const std::function<void()>& call, int code,
                                         const std::string& function, const std::string& message) {
    // Only cv::Exception is caught, so other exceptions pass on to the caller. The first mismatch
    // is reported, in the order code, function, message.
    try {
        call();
    } catch (const cv::Exception& e) {
        if (e.code != code)
            return ::testing::AssertionFailure() << "code: have " << e.code << ", want " << code;
        if (e.func != function)
            return ::testing::AssertionFailure()
                   << "function: have \"" << e.func << "\", want \"" << function << "\"";
        if (e.err != message)
            return ::testing::AssertionFailure()
                   << "message: have \"" << e.err << "\", want \"" << message << "\"";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no error raised";
}

}  // namespace vislib::test

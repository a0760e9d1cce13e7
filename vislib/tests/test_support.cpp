#include "test_support.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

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
        path_ = TempRoot() / ("t" + std::to_string(seed()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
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

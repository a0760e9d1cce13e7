// Fuzz target for loading a GIF: the input is written to a file whose name
// ends in ".gif" and loaded with cvLoadImage and cvLoadImageM, through the
// choice of reader by signature, the entry rule and the GIF reader. Inputs
// that one of the core's own readers would take (by their first bytes) are
// skipped: that code is the core's, not this library's.
//
// Built with clang and libFuzzer by fuzz/run; built by the normal build as a
// replay program that runs the target once on each file named, or on each
// .gif file of each folder named. A replay that finds no input fails.
#include "files/image_signature.h"
#include "vislib.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// In the temporary folder (TMPDIR, else /tmp), one file a process.
const std::string& InputPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("vislib-gif-fuzz-" + std::to_string(getpid()) + ".gif")).string();
    return path;
}

// Reads every pixel, so that a wrong size or stride shows as a bad access.
unsigned Checksum(const uint8_t* data, int rows, int rowBytes, int step) {
    unsigned sum = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < rowBytes; ++x) sum += data[y * step + x];
    return sum;
}

// Screens above this many pixels only cost memory and time per run (a few
// bytes may ask for a huge image); the tests cover the size limits.
constexpr uint64_t kMaxFuzzedPixels = uint64_t{1} << 16;

uint64_t ScreenPixels(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    return uint64_t(data[6] | data[7] << 8) * uint64_t(data[8] | data[9] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vislib::ImageReader;
    if (vislib::ReaderForSignature(data, std::min(size, vislib::kSignatureBytes)) != ImageReader::None) return 0;
    if (ScreenPixels(data, size) > kMaxFuzzedPixels) return 0;
    FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    volatile unsigned sum = 0;
    if (IplImage* image = cvLoadImage(InputPath().c_str(), CV_LOAD_IMAGE_COLOR)) {
        sum = sum + Checksum(reinterpret_cast<const uint8_t*>(image->imageData), image->height,
                             image->width * 3, image->widthStep);
        cvReleaseImage(&image);
    }
    if (size & 1) {
        if (CvMat* matrix = cvLoadImageM(InputPath().c_str(), CV_LOAD_IMAGE_COLOR)) {
            sum = sum + Checksum(matrix->data.ptr, matrix->rows, matrix->cols * 3, matrix->step);
            cvReleaseMat(&matrix);
        }
    }
    return 0;
}

#ifdef VISLIB_FUZZ_REPLAY
namespace {

// The files named, with each folder named replaced by its .gif files.
std::vector<std::filesystem::path> ReplayInputs(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!std::filesystem::is_directory(argv[i])) {
            inputs.emplace_back(argv[i]);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
            if (entry.path().extension() == ".gif") inputs.push_back(entry.path());
    }
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::filesystem::path> inputs = ReplayInputs(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "no input: name GIF files or folders that hold them\n");
        return 1;
    }
    // The target skips an input it cannot write out; a replay must load every one.
    std::FILE* probe = std::fopen(InputPath().c_str(), "wb");
    if (!probe) {
        std::fprintf(stderr, "cannot write %s\n", InputPath().c_str());
        return 1;
    }
    std::fclose(probe);
    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 1;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::remove(InputPath().c_str());
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
#endif

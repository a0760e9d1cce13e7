// JPEG encoding with the settings OpenCV's encoder gives libjpeg (its
// defaults, the quality with baseline tables, no restart interval), so the
// bytes are its bytes. libjpeg-turbo reads blue-green-red rows itself where
// OpenCV swaps each row to red-green-blue first, and reads them from the
// caller's array in the order the file wants them.
#include "files/jpeg_encode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace vislib {

namespace {

constexpr std::size_t kWriteBytes = 64 * 1024;
constexpr int kRowsPerWrite = 16;

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
};

// Bytes appended to the vector one block at a time.
struct JpegVectorDestination {
    jpeg_destination_mgr manager;
    std::vector<uchar>* bytes;
};

[[noreturn]] void ExitToCaller(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1);
}

// The block after the bytes already written is the next output buffer.
void OfferBlock(j_compress_ptr info) {
    auto* destination = reinterpret_cast<JpegVectorDestination*>(info->dest);
    std::vector<uchar>& bytes = *destination->bytes;
    const std::size_t written = bytes.size();
    try {
        bytes.resize(written + kWriteBytes);
    } catch (const std::bad_alloc&) {
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    }
    destination->manager.next_output_byte = bytes.data() + written;
    destination->manager.free_in_buffer = kWriteBytes;
}

void InitDestination(j_compress_ptr info) {
    reinterpret_cast<JpegVectorDestination*>(info->dest)->bytes->clear();
    OfferBlock(info);
}

boolean EmptyOutputBuffer(j_compress_ptr info) {
    OfferBlock(info);  // a full block: keep it all
    return TRUE;
}

void TermDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<JpegVectorDestination*>(info->dest);
    destination->bytes->resize(destination->bytes->size() - destination->manager.free_in_buffer);
}

// The compressor, destroyed on every way out; Encode catches libjpeg's error
// exit in a function whose locals need no destruction.
struct JpegCompress {
    jpeg_compress_struct info = {};
    JpegErrors errors = {};
    JpegVectorDestination destination = {};
    bool created = false;
    ~JpegCompress() {
        if (created) jpeg_destroy_compress(&info);
    }
};

J_COLOR_SPACE InputColourSpace(int channels) {
    if (channels == 1) return JCS_GRAYSCALE;
    return channels == 3 ? JCS_EXT_BGR : JCS_EXT_BGRX;
}

bool Encode(JpegCompress& jpeg, const cv::Mat& pixels, bool bottomUp, int quality) {
    jpeg_compress_struct& info = jpeg.info;
    if (setjmp(jpeg.errors.exit)) return false;
    jpeg_create_compress(&info);
    jpeg.created = true;
    info.dest = &jpeg.destination.manager;
    info.image_width = static_cast<JDIMENSION>(pixels.cols);
    info.image_height = static_cast<JDIMENSION>(pixels.rows);
    info.input_components = pixels.channels();
    info.in_color_space = InputColourSpace(pixels.channels());
    jpeg_set_defaults(&info);
    info.restart_interval = 0;
    jpeg_set_quality(&info, quality, TRUE);  // baseline tables
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[kRowsPerWrite];
    const int height = pixels.rows;
    while (info.next_scanline < info.image_height) {
        const int first = static_cast<int>(info.next_scanline);
        const int count = std::min(kRowsPerWrite, height - first);
        for (int i = 0; i < count; ++i) {
            const int row = bottomUp ? height - 1 - (first + i) : first + i;
            rows[i] = const_cast<JSAMPROW>(pixels.ptr<uchar>(row));
        }
        jpeg_write_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

bool EncodeJpeg(const cv::Mat& pixels, bool bottomUp, int quality, std::vector<uchar>& bytes) {
    JpegCompress jpeg;
    jpeg.info.err = jpeg_std_error(&jpeg.errors.manager);
    jpeg.errors.manager.error_exit = ExitToCaller;
    jpeg.destination.manager.init_destination = InitDestination;
    jpeg.destination.manager.empty_output_buffer = EmptyOutputBuffer;
    jpeg.destination.manager.term_destination = TermDestination;
    jpeg.destination.bytes = &bytes;
    return Encode(jpeg, pixels, bottomUp, std::clamp(quality, 0, 100));
}

}  // namespace vislib

// JPEG decoding with the library OpenCV's reader uses, the settings it
// leaves as they are (accurate integer DCT, fancy upsampling), so the
// pixels are its pixels; libjpeg-turbo writes blue-green-red rows straight
// into the result, where OpenCV decodes to red-green-blue and swaps each
// row. The file is read through a small buffer: a header libjpeg refuses
// costs a few kilobytes, whatever the file's size. A stream that ends
// before its EOI gives null; libjpeg alone would fill the rest grey and only
// warn. Warnings are printed as libjpeg prints them, as under OpenCV.
#include "files/jpeg_decode.h"

#include <cerrno>
#include <csetjmp>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <opencv2/imgcodecs.hpp>

#include <jpeglib.h>
#include <jerror.h>
#include <unistd.h>

namespace vislib {

namespace {

constexpr std::size_t kReadBytes = 64 * 1024;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 30;  // OpenCV's readers' limit
constexpr int kRowsPerRead = 16;

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
};

// The file read in blocks; its end before the EOI is an error, not the fake
// EOI libjpeg's own sources insert.
struct JpegFileSource {
    jpeg_source_mgr manager;
    int descriptor;
    JOCTET bytes[kReadBytes];
};

[[noreturn]] void ExitToCaller(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1);
}

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegFileSource*>(info->src);
    ssize_t got = 0;
    do {
        got = read(source->descriptor, source->bytes, kReadBytes);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) ERREXIT(info, JERR_INPUT_EOF);
    source->manager.next_input_byte = source->bytes;
    source->manager.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        FillInputBuffer(info);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void TermSource(j_decompress_ptr) {}

// The decompressor, destroyed on every way out. The steps that call libjpeg
// catch its error exit each in a function of its own, whose locals need no
// destruction.
class JpegDecompress {
public:
    explicit JpegDecompress(int descriptor) {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = ExitToCaller;
        source_.manager.init_source = InitSource;
        source_.manager.fill_input_buffer = FillInputBuffer;
        source_.manager.skip_input_data = SkipInputData;
        source_.manager.resync_to_restart = jpeg_resync_to_restart;
        source_.manager.term_source = TermSource;
        source_.manager.next_input_byte = nullptr;
        source_.manager.bytes_in_buffer = 0;
        source_.descriptor = descriptor;
    }
    ~JpegDecompress() {
        if (created_) jpeg_destroy_decompress(&info_);
    }
    JpegDecompress(const JpegDecompress&) = delete;
    JpegDecompress& operator=(const JpegDecompress&) = delete;

    jpeg_decompress_struct& info() { return info_; }
    JpegErrors& errors() { return errors_; }
    void Created() { created_ = true; }
    jpeg_source_mgr* source() { return &source_.manager; }

private:
    jpeg_decompress_struct info_ = {};
    JpegErrors errors_ = {};
    JpegFileSource source_ = {};
    bool created_ = false;
};

bool ReadHeader(JpegDecompress& jpeg) {
    jpeg_decompress_struct& info = jpeg.info();
    if (setjmp(jpeg.errors().exit)) return false;
    jpeg_create_decompress(&info);
    jpeg.Created();
    info.src = jpeg.source();
    jpeg_read_header(&info, TRUE);
    return true;
}

bool ReadPixels(JpegDecompress& jpeg, unsigned char* pixels, std::size_t rowStep) {
    jpeg_decompress_struct& info = jpeg.info();
    if (setjmp(jpeg.errors().exit)) return false;
    jpeg_start_decompress(&info);
    JSAMPROW rows[kRowsPerRead];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerRead, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixels + (first + i) * rowStep;
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// The result's channels as OpenCV's loader picks them from its JPEG
// reader's type (three channels for a colour stream, else one).
int ResultChannels(int flags, bool colourStream) {
    if (flags == cv::IMREAD_UNCHANGED) return colourStream ? 3 : 1;
    if ((flags & cv::IMREAD_COLOR) || ((flags & cv::IMREAD_ANYCOLOR) && colourStream)) return 3;
    return 1;
}


}  // namespace

std::optional<CvArr*> DecodeJpeg(int descriptor, int flags, ArrayKind kind) {
    JpegDecompress jpeg(descriptor);
    if (!ReadHeader(jpeg)) return nullptr;
    jpeg_decompress_struct& info = jpeg.info();
    if (info.num_components == 4) return std::nullopt;
    const int channels = ResultChannels(flags, info.num_components > 1);
    info.out_color_space = channels == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
    const std::int64_t width = info.image_width;
    const std::int64_t height = info.image_height;
    if (width <= 0 || height <= 0 || width * height > kMaxPixels) return nullptr;

    CvArr* arr = CreateResultArray(kind, static_cast<int>(height), static_cast<int>(width), CV_8UC(channels));
    CvMat header;
    const CvMat* rows = cvGetMat(arr, &header);
    if (!ReadPixels(jpeg, rows->data.ptr, static_cast<std::size_t>(rows->step))) {
        ReleaseArray(kind, arr);
        return nullptr;
    }
    return arr;
}

}  // namespace vislib

// Image loading: the reader is chosen by the file's first bytes among the
// six this library offers (image_signature.h), then OpenCV 4.6 decodes the
// file straight into the image or matrix handed back (decode_target.h). A
// file no signature matches goes to the GIF reader when its name says GIF.
// EXIF orientation is never applied: the reference release knew none.
#include "files/decode_target.h"
#include "common/error.h"
#include "common/file_holder.h"
#include "common/image_holder.h"
#include "gif/gif_entry.h"
#include "gif/gif_read.h"
#include "files/image_signature.h"
#include "files/jpeg_end.h"
#include "vislib.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <sys/stat.h>

namespace vislib {

namespace {

struct FreeDeleter {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using ReadBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

// An uninitialised buffer (a std::vector would zero-fill what the read
// overwrites). A large one sits on huge pages where the kernel allows it:
// fresh memory is then faulted in 2 MB at a time instead of 4 KB, which is
// most of what reading a large file into memory costs.
ReadBuffer AllocateReadBuffer(std::size_t capacity) {
    if (capacity < kHugePageBytes) {
        auto* bytes = static_cast<unsigned char*>(std::malloc(capacity));
        if (!bytes) throw std::bad_alloc();
        return ReadBuffer(bytes);
    }
    const std::size_t rounded = (capacity + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    void* bytes = nullptr;
    if (posix_memalign(&bytes, kHugePageBytes, rounded) != 0) throw std::bad_alloc();
    madvise(bytes, rounded, MADV_HUGEPAGE);  // advice only: failure leaves 4 KB pages
    return ReadBuffer(static_cast<unsigned char*>(bytes));
}

// A file's bytes: the first ones, then on request the whole file.
class FileBytes {
public:
    explicit FileBytes(const char* path) : file_(std::fopen(path, "rb")) {
        if (file_) headCount_ = std::fread(head_, 1, kSignatureBytes, file_.get());
    }
    const unsigned char* head() const { return head_; }
    std::size_t headCount() const { return headCount_; }

    // Reads the rest after the first bytes; false on a read error.
    bool ReadAll();
    const unsigned char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    // The open file at its start, for a reader that reads it itself.
    FileHolder TakeFileAtStart();

private:
    void Reserve(std::size_t capacity);

    FileHolder file_;
    unsigned char head_[kSignatureBytes] = {};
    std::size_t headCount_ = 0;
    ReadBuffer data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The first bytes go back in front of the stream: the C library takes them
// back from its buffer without touching the file. The C standard promises
// one byte back; should a byte be refused, the stream is rewound instead.
FileHolder FileBytes::TakeFileAtStart() {
    if (!file_ || size_) return std::move(file_);  // nothing read, or read past the head
    std::size_t back = 0;
    while (back < headCount_ && std::ungetc(head_[headCount_ - 1 - back], file_.get()) != EOF) ++back;
    if (back < headCount_ && std::fseek(file_.get(), 0, SEEK_SET) != 0) return nullptr;
    return std::move(file_);
}

void FileBytes::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    ReadBuffer bigger = AllocateReadBuffer(capacity);
    if (size_) std::copy(data_.get(), data_.get() + size_, bigger.get());
    data_ = std::move(bigger);
    capacity_ = capacity;
}

bool FileBytes::ReadAll() {
    struct stat status = {};
    const bool regular = fstat(fileno(file_.get()), &status) == 0 && S_ISREG(status.st_mode);
    // One byte more than the file's size, so the first read also meets its end.
    Reserve(std::max<std::size_t>(regular ? static_cast<std::size_t>(status.st_size) + 1 : 0,
                                  kSignatureBytes + 65536));
    std::copy(head_, head_ + headCount_, data_.get());
    size_ = headCount_;
    for (;;) {
        if (size_ == capacity_) Reserve(capacity_ * 2);
        size_ += std::fread(data_.get() + size_, 1, capacity_ - size_, file_.get());
        if (std::ferror(file_.get())) return false;
        if (std::feof(file_.get())) return true;
    }
}

// The loading flags as the reference release knew them: -1 unchanged, else
// the colour, any-depth and any-colour bits; later OpenCV bits (reduced
// sizes, GDAL) are not honoured.
int DecodeFlags(int iscolor) {
    if (iscolor < 0) return cv::IMREAD_UNCHANGED;
    return (iscolor & (cv::IMREAD_COLOR | cv::IMREAD_ANYDEPTH | cv::IMREAD_ANYCOLOR)) |
           cv::IMREAD_IGNORE_ORIENTATION;
}

// OpenCV 4.6's Sun raster decoder reads files only: imdecode would write
// the bytes to a temporary file first. It reads the path itself, and its
// pixels are copied into the array.
CvArr* DecodeSunRaster(const char* path, int flags, ArrayKind kind) {
    const cv::Mat decoded = cv::imread(path, flags);
    if (decoded.empty()) return nullptr;
    return CopyToNewArray(decoded, kind);
}

CvArr* DecodeInMemory(FileBytes& file, ImageReader reader, int flags, ArrayKind kind) {
    if (!file.ReadAll() || file.size() > INT_MAX) return nullptr;
    if (reader == ImageReader::Jpeg && !JpegReachesEndOfImage(file.data(), file.size()))
        return nullptr;
    const cv::Mat bytes(1, static_cast<int>(file.size()), CV_8UC1,
                        const_cast<unsigned char*>(file.data()));
    DecodeTarget target(kind);
    bool decoded = false;
    try {
        // The returned matrix tells a failed decode: OpenCV 4.10 leaves the
        // target allocated, and partly filled, when a file ends too soon.
        decoded = !cv::imdecode(bytes, flags, &target.mat()).empty();
    } catch (const cv::Exception&) {
        if (target.AllocationFailed()) throw ResultNotAllocated();
        throw;
    }
    if (target.AllocationFailed()) throw ResultNotAllocated();
    if (!decoded || target.mat().empty()) return nullptr;
    if (CvArr* arr = target.Adopt()) return arr;
    return CopyToNewArray(target.mat(), kind);
}

// The array decoded by the reader the signature chose, or null when that
// reader cannot read the file. Any failure of the decode is a null result;
// a result that cannot be allocated leaves as ResultNotAllocated.
CvArr* Decode(FileBytes& file, const char* path, ImageReader reader, int iscolor,
              ArrayKind kind) {
    const int flags = DecodeFlags(iscolor);
    try {
        if (reader == ImageReader::SunRaster) return DecodeSunRaster(path, flags, kind);
        return DecodeInMemory(file, reader, flags, kind);
    } catch (const cv::Exception&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The GIF reader's image as a new matrix: it makes image headers only.
CvMat* MatrixCopyOf(IplImage* image) {
    const ImageHolder source(image);
    if (!source) return nullptr;
    CvMat header;
    const CvMat* view = cvGetMat(source.get(), &header);
    MatHolder mat(static_cast<CvMat*>(
        CreateResultArray(ArrayKind::Matrix, view->rows, view->cols, CV_MAT_TYPE(view->type))));
    cvCopy(view, mat.get());
    return mat.release();
}

CvArr* LoadWithGifReader(FileHolder file, ArrayKind kind) {
    IplImage* image = LoadGif(std::move(file));
    return kind == ArrayKind::Image ? static_cast<CvArr*>(image) : MatrixCopyOf(image);
}

// Loading's steps, shared by both forms; both name cvLoadImage in errors.
// Only the result's allocation raises an error.
CvArr* LoadArray(const char* path, int iscolor, ArrayKind kind) {
    if (!path || !*path) {
        VISLIB_RAISE(kErrNullPointer, "cvLoadImage", kMsgNullFilename);
        return nullptr;
    }
    try {
        FileBytes file(path);
        const ImageReader reader = ReaderForSignature(file.head(), file.headCount());
        if (reader != ImageReader::None) return Decode(file, path, reader, iscolor, kind);
        if (!HasGifName(path)) return nullptr;
        return LoadWithGifReader(file.TakeFileAtStart(), kind);
    } catch (const ResultNotAllocated&) {
        VISLIB_RAISE(kErrBackTrace, "cvLoadImage", kMsgInnerFailed);
        return nullptr;
    }
}

}  // namespace

}  // namespace vislib

extern "C" {

// The caller releases the image with cvReleaseImage.
IplImage* cvLoadImage(const char* filename, int iscolor) {
    return static_cast<IplImage*>(
        vislib::LoadArray(filename, iscolor, vislib::ArrayKind::Image));
}

// The caller releases the matrix with cvReleaseMat.
CvMat* cvLoadImageM(const char* filename, int iscolor) {
    return static_cast<CvMat*>(
        vislib::LoadArray(filename, iscolor, vislib::ArrayKind::Matrix));
}

}  // extern "C"

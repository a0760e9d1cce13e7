// Image loading: the reader is chosen by the file's first bytes among the
// six this library offers (image_signature.h), then the file is decoded
// straight into the image or matrix handed back: JPEG by libjpeg-turbo
// (jpeg_decode.h), the others by OpenCV 4.6 from the mapped file
// (decode_target.h). A file no signature matches goes to the GIF reader
// when its name says GIF. Only regular files are read (image_file.h).
// EXIF orientation is never applied: the reference release knew none.
#include "files/decode_target.h"
#include "common/error.h"
#include "common/file_holder.h"
#include "common/image_holder.h"
#include "gif/gif_entry.h"
#include "gif/gif_read.h"
#include "files/image_file.h"
#include "files/image_signature.h"
#include "files/jpeg_decode.h"
#include "files/jpeg_end.h"
#include "vislib.h"

#include <opencv2/imgcodecs.hpp>

#include <climits>
#include <new>
#include <optional>
#include <utility>

namespace vislib {

namespace {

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

// The whole stream must reach its EOI, found by walking its segments: the
// decoder may have stopped on a marker of its own before the end.
bool JpegIsWhole(ImageFile& file) {
    return file.Map() && JpegReachesEndOfImage(file.data(), file.size());
}

CvArr* DecodeInMemory(ImageFile& file, ImageReader reader, int flags, ArrayKind kind) {
    if (!file.Map() || file.size() > INT_MAX) return nullptr;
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
CvArr* Decode(ImageFile& file, const char* path, ImageReader reader, int iscolor,
              ArrayKind kind) {
    const int flags = DecodeFlags(iscolor);
    try {
        if (reader == ImageReader::SunRaster) return DecodeSunRaster(path, flags, kind);
        if (reader == ImageReader::Jpeg) {
            if (const std::optional<CvArr*> decoded = DecodeJpeg(file.descriptor(), flags, kind)) {
                if (*decoded && !JpegIsWhole(file)) {
                    ReleaseArray(kind, *decoded);
                    return nullptr;
                }
                return *decoded;
            }
        }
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
        ImageFile file(path);
        if (!file.IsOpen()) return nullptr;
        const ImageReader reader = ReaderForSignature(file.head(), file.headCount());
        if (reader != ImageReader::None) return Decode(file, path, reader, iscolor, kind);
        if (!HasGifName(path)) return nullptr;
        return LoadWithGifReader(file.TakeStream(), kind);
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

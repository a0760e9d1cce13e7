// The signature table of the six readers this library offers, checked in
// its order before OpenCV sees a file. OpenCV 4.6 recognises more formats
// (PAM "P7", WebP, EXR, JPEG 2000, Radiance HDR, BigTIFF): none matches a row
// here, so none of them is ever handed to OpenCV.
#include "files/image_signature.h"

#include <cstring>

namespace vislib {

namespace {

bool StartsWith(const unsigned char* bytes, std::size_t count, const char* signature,
                std::size_t length) {
    return count >= length && std::memcmp(bytes, signature, length) == 0;
}

// The C locale's white space, whatever locale the program has set.
bool IsWhiteSpace(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// "P", a digit 1 to 6, a white-space byte: PBM, PGM, PPM, plain or raw.
bool IsPxmSignature(const unsigned char* bytes, std::size_t count) {
    return count >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
           IsWhiteSpace(bytes[2]);
}

}  // namespace

ImageReader ReaderForSignature(const unsigned char* bytes, std::size_t count) {
    if (StartsWith(bytes, count, "BM", 2)) return ImageReader::Bmp;
    if (StartsWith(bytes, count, "\xFF\xD8\xFF", 3)) return ImageReader::Jpeg;
    if (StartsWith(bytes, count, "\x59\xA6\x6A\x95", 4)) return ImageReader::SunRaster;
    if (IsPxmSignature(bytes, count)) return ImageReader::Pxm;
    if (StartsWith(bytes, count, "II\x2A\x00", 4) || StartsWith(bytes, count, "MM\x00\x2A", 4))
        return ImageReader::Tiff;
    if (StartsWith(bytes, count, "\x89PNG\r\n\x1A\n", 8)) return ImageReader::Png;
    return ImageReader::None;
}

}  // namespace vislib

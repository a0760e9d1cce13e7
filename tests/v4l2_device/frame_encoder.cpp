// Encodes frames for the emulated camera's two pixel formats.
#include "frame_encoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace v4l2_device {
namespace {

// Each encoder reads BGR rows packed at exactly width * 3 bytes, first row first, and fills a
// buffer the caller owns. The YUYV size follows from the dimensions, so it is checked before
// anything is written. A JPEG's size is known only once compression ends, so that encoder works in
// memory the library allocates and copies the result out if it fits.
constexpr int kJpegQuality = 90;

uint8_t Clamp(int value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

// BT.601 limited range, in 8-bit fixed point.
uint8_t Luma(const uint8_t* p) { return Clamp(((66 * p[2] + 129 * p[1] + 25 * p[0] + 128) >> 8) + 16); }
// The weights of each colour difference sum to zero, so any grey gives the neutral 128. Pure blue
// gives (112 * 255 + 128) >> 8 = 112, plus 128 is 240.
uint8_t BlueDifference(const uint8_t* p) { return Clamp(((-38 * p[2] - 74 * p[1] + 112 * p[0] + 128) >> 8) + 128); }
uint8_t RedDifference(const uint8_t* p) { return Clamp(((112 * p[2] - 94 * p[1] - 18 * p[0] + 128) >> 8) + 128); }

}  // namespace

size_t EncodeYuyv(const uint8_t* bgr, int width, int height, uint8_t* out, size_t capacity) {
    const size_t bytes = size_t(width) * size_t(height) * 2;
    if (bytes > capacity) return 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bgr + size_t(y) * size_t(width) * 3;
        uint8_t* line = out + size_t(y) * size_t(width) * 2;
        // Two pixels become four bytes, so width must be even: an odd one would make the last step
        // read and write past the row.
        for (int x = 0; x < width; x += 2) {
            const uint8_t* left = row + x * 3;
            const uint8_t* right = left + 3;
            line[x * 2 + 0] = Luma(left);
            // The pair shares one blue and one red difference, averaged rounding down: blue beside
            // black stores (240 + 128) / 2 = 184.
            line[x * 2 + 1] = uint8_t((BlueDifference(left) + BlueDifference(right)) / 2);
            line[x * 2 + 2] = Luma(right);
            line[x * 2 + 3] = uint8_t((RedDifference(left) + RedDifference(right)) / 2);
        }
    }
    return bytes;
}

size_t EncodeJpeg(const uint8_t* bgr, int width, int height, uint8_t* out, size_t capacity) {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    // Set before jpeg_create_compress, which may already report an error. The standard handler
    // exits the process on a fatal error, so no call below returns a failure to check.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* encoded = nullptr;
    unsigned long encodedBytes = 0;
    // Starting from null and zero makes the library allocate the buffer with malloc and enlarge it
    // as needed.
    jpeg_mem_dest(&encoder, &encoded, &encodedBytes);
    encoder.image_width = JDIMENSION(width);
    encoder.image_height = JDIMENSION(height);
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; the quality then replaces the
    // default tables.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, kJpegQuality, TRUE);
    jpeg_start_compress(&encoder, TRUE);
    std::vector<uint8_t> rgb(size_t(width) * 3);
    while (encoder.next_scanline < encoder.image_height) {
        const uint8_t* row = bgr + size_t(encoder.next_scanline) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            rgb[size_t(x) * 3 + 0] = row[x * 3 + 2];
            rgb[size_t(x) * 3 + 1] = row[x * 3 + 1];
            rgb[size_t(x) * 3 + 2] = row[x * 3 + 0];
        }
        JSAMPROW rows[1] = {rgb.data()};
        // This call advances next_scanline, which ends the loop.
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    size_t written = 0;
    // The pointer and size are final only after jpeg_finish_compress. Destroying the encoder
    // leaves this buffer alone, so it is freed here whether or not it fitted.
    if (encodedBytes <= capacity) {
        std::memcpy(out, encoded, encodedBytes);
        written = encodedBytes;
    }
    std::free(encoded);
    return written;
}

}  // namespace v4l2_device

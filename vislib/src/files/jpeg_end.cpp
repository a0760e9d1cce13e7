// Walks a JPEG stream's markers (ITU T.81, B.1.1) to its EOI. Segment
// payloads are skipped by their length, so an EOI inside an APP segment (an
// EXIF thumbnail has its own) does not count; entropy-coded data after an SOS
// is scanned for the next marker, stepping over stuffed 0xFF 0x00 and the
// restart markers. Stray bytes between segments are skipped as libjpeg does.
#include "files/jpeg_end.h"

#include <cstring>

namespace vislib {

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kTem = 0x01;

bool IsRestart(unsigned char code) { return code >= 0xD0 && code <= 0xD7; }

// Codes that stand alone, without a length field.
bool IsStandalone(unsigned char code) { return code == kTem || IsRestart(code); }

// The position of the next marker's 0xFF at or after `pos` in entropy-coded
// data, or `size` when the data ends first.
std::size_t NextMarkerInScan(const unsigned char* bytes, std::size_t size, std::size_t pos) {
    while (pos < size) {
        const void* found = std::memchr(bytes + pos, kMarkerPrefix, size - pos);
        if (!found) return size;
        pos = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
        if (pos + 1 >= size) return size;
        const unsigned char code = bytes[pos + 1];
        if (code == 0x00 || IsRestart(code)) {
            pos += 2;  // stuffed data byte or restart: the scan goes on
        } else if (code == kMarkerPrefix) {
            pos += 1;  // fill byte before a marker
        } else {
            return pos;
        }
    }
    return size;
}

}  // namespace

bool JpegReachesEndOfImage(const unsigned char* bytes, std::size_t size) {
    std::size_t pos = 2;  // after the SOI
    while (pos < size) {
        const void* found = std::memchr(bytes + pos, kMarkerPrefix, size - pos);
        if (!found) return false;
        pos = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
        while (pos < size && bytes[pos] == kMarkerPrefix) ++pos;  // fill bytes
        if (pos >= size) return false;
        const unsigned char code = bytes[pos++];
        if (code == kEndOfImage) return true;
        if (code == 0x00 || IsStandalone(code)) continue;
        if (pos + 2 > size) return false;
        const std::size_t length = (std::size_t{bytes[pos]} << 8) | bytes[pos + 1];  // counts itself
        if (length < 2) return false;
        pos += length;
        if (code == kStartOfScan) pos = NextMarkerInScan(bytes, size, pos);
    }
    return false;
}

}  // namespace vislib

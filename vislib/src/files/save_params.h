// The (parameter, value) list a caller may give cvSaveImage, read once per save.
#pragma once

namespace vislib {

struct SaveParams {
    int jpegQuality;     // this save's JPEG quality: the list's, else cvSetJpegQuality's
    int pngCompression;  // zlib level from the list; -1 for the encoder's default
};

// Reads pairs until a parameter of 0; params may be null. Parameters other
// than the JPEG quality and the PNG compression are ignored.
SaveParams ReadSaveParams(const int* params);

}  // namespace vislib

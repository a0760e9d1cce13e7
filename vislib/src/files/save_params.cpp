// cvSaveImage's parameter list. The values are OpenCV's image-writing
// parameters (cv::IMWRITE_*), so a list written for OpenCV's own cvSaveImage
// or imwrite means the same here. Values pass unchecked: the encoders limit
// them (libjpeg's quality to 1..100, zlib's level to 0..9).
#include "files/save_params.h"

#include "files/jpeg_quality.h"

#include <opencv2/imgcodecs.hpp>

namespace vislib {

SaveParams ReadSaveParams(const int* params) {
    SaveParams read{JpegQualityForEncode(), -1};
    for (const int* pair = params; pair && pair[0] != 0; pair += 2) {
        if (pair[0] == cv::IMWRITE_JPEG_QUALITY) read.jpegQuality = pair[1];
        if (pair[0] == cv::IMWRITE_PNG_COMPRESSION) read.pngCompression = pair[1];
    }
    return read;
}

}  // namespace vislib

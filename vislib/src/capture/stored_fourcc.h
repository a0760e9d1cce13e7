// The fourcc a video file stores for its video stream, read from the
// container's header: OpenCV 4.10's FFmpeg back end answers the codec's
// usual tag instead (FMP4 for an MPEG-4 stream stored as XVID).
#pragma once

namespace vislib {

// The first video stream's stored tag, 0 when the file has none or cannot
// be opened.
int StoredFourcc(const char* filename);

}  // namespace vislib

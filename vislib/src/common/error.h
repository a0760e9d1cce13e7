// Raising errors through the core's error mechanism, and the library's fixed
// messages, each written once.
#pragma once

namespace vislib {

inline constexpr int kErrBackTrace = -1;    // "Inner function failed."
inline constexpr int kErrGeneric = -2;
inline constexpr int kErrBadArgument = -5;
inline constexpr int kErrBadChannels = -15;
inline constexpr int kErrNullPointer = -27;

inline constexpr const char* kMsgNullFilename = "null filename";
inline constexpr const char* kMsgInnerFailed = "Inner function failed.";
inline constexpr const char* kMsgCouldNotSave = "could not save the image";
inline constexpr const char* kMsgNoFilter = "could not find a filter for the specified extension";
inline constexpr const char* kMsgNotArray = "Array should be CvMat or IplImage";
inline constexpr const char* kMsgNullName = "NULL name";
inline constexpr const char* kMsgNoDisplay = "no display could be opened";
inline constexpr const char* kMsgEmpty = "";
inline constexpr const char* kMsgConvertDepth = "Destination must be an 8-bit image";
inline constexpr const char* kMsgConvertSourceChannels = "Source image must have 1, 3 or 4 channels";
inline constexpr const char* kMsgConvertDestChannels = "Destination image must have 1 or 3 channels";
inline constexpr const char* kMsgConvertSize = "Source and destination must have the same size";

// Fills code, function, message, file and line into cvError. The installed
// core throws cv::Exception from there; callers still return a clear result
// in case an error handler lets it return.
void RaiseError(int code, const char* function, const char* message, const char* file, int line);

}  // namespace vislib

#define VISLIB_RAISE(code, function, message) \
    ::vislib::RaiseError((code), (function), (message), __FILE__, __LINE__)

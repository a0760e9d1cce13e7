// Writing a file so that a write that fails leaves the user's file as it
// was: the bytes go to a new file beside the target, which replaces the
// target only once it is complete.
#pragma once

#include <functional>
#include <string>

namespace vislib {

// Where a file about to be written should be written, and how it is put in
// place afterwards. A regular file, or a name that does not exist yet, gets a
// temporary file in the folder of the file itself (through symbolic links:
// the file they point to), made with the permission bits of the file it will
// replace (a new one's as any new file's). Anything else (a FIFO, a device
// such as /dev/stdout or /dev/full, a folder), or a folder that takes no new
// file while the target itself may be writable, is written in place.
class FileReplacement {
public:
    explicit FileReplacement(const char* path);
    ~FileReplacement();  // removes the temporary file unless Commit put it in place
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The path to open and write: the temporary file, or the target itself.
    // Empty when neither can be made (a missing folder, no room for a file).
    const std::string& WritePath() const { return writePath_; }
    // True when WritePath is the target itself.
    bool WritesInPlace() const { return !temporary_; }

    // After the writer has written, flushed and closed every byte: moves the
    // temporary file over the target. False when that fails.
    bool Commit();

private:
    std::string target_;     // the file to replace
    std::string writePath_;  // the temporary file, the target, or empty
    bool temporary_ = false;
};

// Runs `write` on the path FileReplacement gives and commits when it says
// every byte was written, flushed and closed. False when any step failed;
// the folder is then as it was (a target written in place excepted).
bool WriteReplacing(const char* path, const std::function<bool(const char* writePath)>& write);

}  // namespace vislib

// GIF reader (not yet written): every read fails.
#include "gif_read.h"

namespace vislib {

IplImage* LoadGif(const char*) { return nullptr; }

}  // namespace vislib

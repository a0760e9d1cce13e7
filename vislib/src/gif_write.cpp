// GIF writer (not yet written): every write fails.
#include "gif_write.h"

namespace vislib {

int SaveGif(const char*, const IplImage*) { return 0; }

}  // namespace vislib

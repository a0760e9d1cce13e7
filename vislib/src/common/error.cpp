// The one place that calls the core's cvError.
#include "common/error.h"

#include <opencv2/core/core_c.h>

namespace vislib {

void RaiseError(int code, const char* function, const char* message, const char* file, int line) {
    cvError(code, function, message, file, line);
}

}  // namespace vislib

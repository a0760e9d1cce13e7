// The key wait's side that image windows see: a character typed into an
// image window while a wait runs ends that wait.
#pragma once

namespace vislib {

// Hands a character typed into an image window to the running key wait;
// ignored when no wait runs (as when the program's own event loop dispatched it).
void OfferKey(int code);

}  // namespace vislib

#include "font_read_ahead.h"

#include <fontconfig/fontconfig.h>

// FcInit is safe on any thread: two callers at once each load a
// configuration and the one installed second is dropped.
FontReadAhead::FontReadAhead() : reader_([] { FcInit(); }) {}

FontReadAhead::~FontReadAhead() { reader_.join(); }

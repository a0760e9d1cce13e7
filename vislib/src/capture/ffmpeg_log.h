// FFmpeg's own log. The library reports what went wrong through its results,
// so FFmpeg's messages (encoder warnings, a decoder's complaints) stay off the
// program's stderr unless the user asks for them with VISLIB_FFMPEG_LOG.
#pragma once

namespace vislib {

// Takes over FFmpeg's log, once per process and from any thread: silent, or,
// when VISLIB_FFMPEG_LOG names a level ("error", "warning", "info",
// "verbose", "debug", "trace"), the messages up to that level on stderr; any
// other value but "" and "0" means "info". Call it
// before the first FFmpeg call of a writer, and after videoio has set up its
// FFmpeg back end (which sets the log's level of its own).
void TakeOverFfmpegLog();

// The level of FFmpeg's messages that reach stderr (AV_LOG_QUIET: none), for
// encoders that print through a log of their own; valid once taken over.
int FfmpegLogLevel();

}  // namespace vislib

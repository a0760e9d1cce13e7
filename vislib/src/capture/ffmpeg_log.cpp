// FFmpeg's log through a callback of the library's own: every message passes
// through it whatever level others set with av_log_set_level, so it alone
// decides what reaches stderr.
#include "capture/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vislib {
namespace {

// The level asked for in VISLIB_FFMPEG_LOG: silent when unset, empty or "0",
// a level by its name, "info" for any other value ("1", "yes").
int RequestedLevel() {
    const char* const value = std::getenv("VISLIB_FFMPEG_LOG");
    if (!value || !*value) return AV_LOG_QUIET;
    static const struct {
        const char* name;
        int level;
    } kLevels[] = {{"quiet", AV_LOG_QUIET},     {"panic", AV_LOG_PANIC}, {"fatal", AV_LOG_FATAL},
                   {"error", AV_LOG_ERROR},     {"warning", AV_LOG_WARNING}, {"info", AV_LOG_INFO},
                   {"verbose", AV_LOG_VERBOSE}, {"debug", AV_LOG_DEBUG}, {"trace", AV_LOG_TRACE}};
    for (const auto& entry : kLevels)
        if (std::strcmp(value, entry.name) == 0) return entry.level;
    if (std::strcmp(value, "0") == 0) return AV_LOG_QUIET;
    return AV_LOG_INFO;
}

// Written once, before the callback is installed; read by whichever thread logs.
std::atomic<int> gLevel{AV_LOG_QUIET};

void WriteMessage(void* context, int level, const char* format, va_list arguments) {
    if (level > gLevel.load(std::memory_order_relaxed)) return;
    // A message may come in pieces; the prefix ("[mpeg1video @ 0x...]") goes
    // before the first piece of each line, as FFmpeg's own log does it.
    thread_local int printPrefix = 1;
    char line[1024];
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    std::fputs(line, stderr);
}

}  // namespace

void TakeOverFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int level = RequestedLevel();
        gLevel.store(level, std::memory_order_relaxed);
        av_log_set_level(level);  // codecs that ask the level skip what nobody reads
        av_log_set_callback(WriteMessage);
    });
}

int FfmpegLogLevel() { return gLevel.load(std::memory_order_relaxed); }

}  // namespace vislib

// Opening the container reads its header only: the streams' parameters are
// there for AVI and QuickTime files, no packet is read.
#include "capture/stored_fourcc.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace vislib {

int StoredFourcc(const char* filename) {
    AVFormatContext* container = nullptr;
    if (avformat_open_input(&container, filename, nullptr, nullptr) != 0) return 0;
    int tag = 0;
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        const AVCodecParameters* stream = container->streams[i]->codecpar;
        if (stream->codec_type == AVMEDIA_TYPE_VIDEO) {
            tag = static_cast<int>(stream->codec_tag);
            break;
        }
    }
    avformat_close_input(&container);
    return tag;
}

}  // namespace vislib

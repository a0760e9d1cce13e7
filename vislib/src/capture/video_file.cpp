// The video file over libavformat, libavcodec and libswscale. The container
// is chosen by the target's name and written to a temporary file beside it
// (common/replace_file.h). Each frame is encoded at a fixed quantiser, its
// packets muxed and the output buffer flushed, so the frame's result is the
// result of the write() calls that stored it: FFmpeg's buffered output keeps
// a failed write only as an error flag, which is read after every flush.
// A container that opens files of its own (an image sequence such as
// "frame%03d.png") writes them itself, each reported by the muxer's result.
#include "capture/video_file.h"

#include "capture/ffmpeg_log.h"
#include "common/replace_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace vislib {

namespace {

constexpr int kQuantiser = 3;          // every frame's; 2 is the finest, 31 the coarsest
constexpr int kKeyFrameInterval = 12;  // for codecs that predict frames from others
// Rates are stored as fractions of whole numbers up to this (MPEG-4's limit
// for the frame rate's terms), which give every rate the writer takes within
// 0.002%. The slowest is a frame an hour, the longest frame MPEG-4 stores.
constexpr int kMaxRateTerm = 65535;
constexpr double kSlowestRate = 1.0 / 3600;

struct ContainerDeleter {
    void operator()(AVFormatContext* container) const {
        if (container->pb) avio_closep(&container->pb);
        avformat_free_context(container);
    }
};
struct EncoderDeleter {
    void operator()(AVCodecContext* encoder) const { avcodec_free_context(&encoder); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// The codec a fourcc names, as AVI and QuickTime files name them.
AVCodecID CodecOf(int fourcc) {
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), avformat_get_mov_video_tags(), nullptr};
    return av_codec_get_id(tables, static_cast<unsigned>(fourcc));
}

// The fourcc stored in the container: the caller's when the container knows
// it for that codec, else the container's own choice (0).
unsigned StoredTag(const AVOutputFormat* format, AVCodecID codec, int fourcc) {
    if (!format->codec_tag) return 0;
    return av_codec_get_id(format->codec_tag, static_cast<unsigned>(fourcc)) == codec ? static_cast<unsigned>(fourcc)
                                                                                       : 0;
}

// The pixel formats an encoder takes, ended by AV_PIX_FMT_NONE; null when
// it takes any. FFmpeg 7.1 replaced the codec's own list by a query.
const AVPixelFormat* PixelFormatsOf(const AVCodec* codec) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
    const void* formats = nullptr;
    if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_PIX_FORMAT, 0, &formats, nullptr) < 0)
        return nullptr;
    return static_cast<const AVPixelFormat*>(formats);
#else
    return codec->pix_fmts;
#endif
}

// The frames' format in the encoder: the input's when it takes it, else the
// first it lists.
AVPixelFormat EncodedFormat(const AVCodec* codec, AVPixelFormat input) {
    const AVPixelFormat* formats = PixelFormatsOf(codec);
    if (!formats) return input;
    for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format)
        if (*format == input) return input;
    return formats[0];
}

// The full-range ("J") YUV formats are their plain forms with full range
// set, the way the scaler wants to be told.
AVPixelFormat PlainFormat(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

// The range the encoder's samples hold, as the file is tagged with it: full
// for the "J" formats and grey (black 0, white 255), the limited range of
// video (16 to 235) for every other YUV format; RGB and palettes have none.
AVColorRange RangeOf(AVPixelFormat format) {
    if (format != PlainFormat(format)) return AVCOL_RANGE_JPEG;
    const AVPixFmtDescriptor* const layout = av_pix_fmt_desc_get(format);
    if (!layout || (layout->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL))) return AVCOL_RANGE_UNSPECIFIED;
    return layout->nb_components <= 2 ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;  // grey, with alpha or not
}

// x265 prints on stderr itself, not through FFmpeg's log: its own level for
// the one FFmpeg's log is at.
const char* X265LogLevel(int ffmpegLevel) {
    if (ffmpegLevel < AV_LOG_ERROR) return "log-level=none";
    if (ffmpegLevel < AV_LOG_WARNING) return "log-level=error";
    if (ffmpegLevel < AV_LOG_INFO) return "log-level=warning";
    if (ffmpegLevel < AV_LOG_DEBUG) return "log-level=info";
    return "log-level=debug";
}

bool IsRegularFile(const std::string& path) {
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

struct VideoFile::Parts {
    Parts() = default;
    ~Parts() {
        if (!finished) Abandon();
    }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    bool Open(const char* path, int fourcc, double fps, cv::Size size, bool colour);
    bool OpenEncoder(const AVCodec* codec, double fps, cv::Size size);
    bool OpenScaler();
    bool Encode(const AVFrame* frame);  // null drains the encoder
    bool Flushed() const;
    bool Close();
    void Abandon();

    std::optional<FileReplacement> replacement;  // none for containers that name their own files
    std::unique_ptr<AVFormatContext, ContainerDeleter> container;
    std::unique_ptr<AVCodecContext, EncoderDeleter> encoder;
    AVStream* stream = nullptr;  // the container's
    std::unique_ptr<AVFrame, FrameDeleter> picture;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    std::unique_ptr<SwsContext, ScalerDeleter> scaler;
    AVPixelFormat input = AV_PIX_FMT_BGR24;
    int64_t nextFrame = 0;
    bool opened = false;  // the write path was opened, and so emptied
    bool failed = false;
    bool finished = false;
};

bool VideoFile::Parts::Open(const char* path, int fourcc, double fps, cv::Size size, bool colour) {
    input = colour ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_GRAY8;
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, nullptr, path) < 0 || !made) return false;
    container.reset(made);
    if (!(container->oformat->flags & AVFMT_NOFILE)) {
        replacement.emplace(path);
        if (replacement->WritePath().empty()) return false;
    }
    const AVCodecID codecId = CodecOf(fourcc);
    // A codec the container has no place for (QuickTime's in AVI) would make a
    // file that readers take for another.
    if (codecId == AV_CODEC_ID_NONE || avformat_query_codec(container->oformat, codecId, FF_COMPLIANCE_NORMAL) == 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(codecId);
    if (!codec || !OpenEncoder(codec, fps, size) || !OpenScaler()) return false;

    stream = avformat_new_stream(container.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0) return false;
    // An encoder that names the variant it wrote (Ut Video's RGB or RGBA) has
    // its tag stored; else the caller's.
    if (!encoder->codec_tag) stream->codecpar->codec_tag = StoredTag(container->oformat, codecId, fourcc);
    stream->time_base = encoder->time_base;
    stream->avg_frame_rate = encoder->framerate;

    if (replacement) {
        if (avio_open(&container->pb, replacement->WritePath().c_str(), AVIO_FLAG_WRITE) < 0) return false;
        opened = true;
    }
    // The header stays in the output buffer: the first frame's flush stores it.
    if (avformat_write_header(container.get(), nullptr) < 0) return false;
    // The muxer has set the clock it stores times in. One coarser than a
    // frame (AVI's and Matroska's count at most 1000 ticks a second) would
    // give frames the same time: that rate is not this container's.
    return av_cmp_q(stream->time_base, encoder->time_base) <= 0;
}

bool VideoFile::Parts::OpenEncoder(const AVCodec* codec, double fps, cv::Size size) {
    encoder.reset(avcodec_alloc_context3(codec));
    picture.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!encoder || !picture || !packet) return false;
    encoder->width = size.width;
    encoder->height = size.height;
    if (!(fps >= kSlowestRate && fps <= kMaxRateTerm)) return false;  // NaN too
    encoder->framerate = av_d2q(fps, kMaxRateTerm);
    encoder->time_base = av_inv_q(encoder->framerate);
    encoder->gop_size = kKeyFrameInterval;
    encoder->max_b_frames = 0;  // frames leave the encoder in the order they came
    encoder->pix_fmt = EncodedFormat(codec, input);
    encoder->color_range = RangeOf(encoder->pix_fmt);
    // The scaler's matrix, told to readers that would guess BT.709 for large frames.
    if (encoder->color_range == AVCOL_RANGE_MPEG || encoder->pix_fmt != PlainFormat(encoder->pix_fmt))
        encoder->colorspace = AVCOL_SPC_SMPTE170M;
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = kQuantiser * FF_QP2LAMBDA;
    if (container->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (encoder->framerate.num <= 0) return false;
    AVDictionary* options = nullptr;
    if (std::strcmp(codec->name, "libx265") == 0)
        av_dict_set(&options, "x265-params", X265LogLevel(FfmpegLogLevel()), 0);
    const int started = avcodec_open2(encoder.get(), codec, &options);
    av_dict_free(&options);
    if (started < 0) return false;

    picture->format = encoder->pix_fmt;
    picture->width = size.width;
    picture->height = size.height;
    return av_frame_get_buffer(picture.get(), 0) >= 0;
}

// The scaler is set up through its options, the one way that has it produce
// the output range asked for (set after it is made, the range of a plain YUV
// output stays limited). Exact rounding puts white at 235 in limited range,
// not 234. Its matrix is its default, BT.601.
bool VideoFile::Parts::OpenScaler() {
    scaler.reset(sws_alloc_context());
    if (!scaler) return false;
    SwsContext* const context = scaler.get();
    const bool set = av_opt_set_int(context, "srcw", encoder->width, 0) >= 0 &&
                     av_opt_set_int(context, "srch", encoder->height, 0) >= 0 &&
                     av_opt_set_int(context, "dstw", encoder->width, 0) >= 0 &&
                     av_opt_set_int(context, "dsth", encoder->height, 0) >= 0 &&
                     av_opt_set_int(context, "src_format", input, 0) >= 0 &&
                     av_opt_set_int(context, "dst_format", PlainFormat(encoder->pix_fmt), 0) >= 0 &&
                     av_opt_set_int(context, "src_range", 1, 0) >= 0 &&  // BGR and grey frames: 0 to 255
                     av_opt_set_int(context, "dst_range", encoder->color_range == AVCOL_RANGE_JPEG, 0) >= 0 &&
                     av_opt_set_int(context, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND, 0) >= 0;
    return set && sws_init_context(context, nullptr, nullptr) >= 0;
}

bool VideoFile::Parts::Encode(const AVFrame* frame) {
    if (avcodec_send_frame(encoder.get(), frame) < 0) return false;
    for (;;) {
        const int received = avcodec_receive_packet(encoder.get(), packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return Flushed();
        if (received < 0) return false;
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = av_write_frame(container.get(), packet.get());
        av_packet_unref(packet.get());
        if (written < 0) return false;
    }
}

// Every byte muxed so far handed to the file, and none of it refused.
bool VideoFile::Parts::Flushed() const {
    AVIOContext* output = container->pb;
    if (!output) return true;
    avio_flush(output);
    return output->error == 0;
}

bool VideoFile::Parts::Close() {
    if (!container || !container->pb) return true;
    return avio_closep(&container->pb) >= 0;
}

// An unfinished file: a temporary one goes with `replacement`; a regular
// file written in place (in a folder that takes no temporary file) is
// emptied, so that no reader takes what is there for a whole video.
void VideoFile::Parts::Abandon() {
    Close();
    if (!opened || !replacement->WritesInPlace() || !IsRegularFile(replacement->WritePath())) return;
    // A file that cannot be emptied either stays as it is: the failure that
    // abandons it has been reported already.
    [[maybe_unused]] const int emptied = truncate(replacement->WritePath().c_str(), 0);
}

VideoFile::VideoFile(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

VideoFile::~VideoFile() = default;

std::unique_ptr<VideoFile> VideoFile::Create(const char* path, int fourcc, double fps, cv::Size size,
                                             bool colour) {
    TakeOverFfmpegLog();
    auto parts = std::make_unique<Parts>();
    if (!parts->Open(path, fourcc, fps, size, colour)) return nullptr;
    return std::unique_ptr<VideoFile>(new VideoFile(std::move(parts)));
}

bool VideoFile::Write(const cv::Mat& frame) {
    Parts& parts = *parts_;
    if (parts.failed || parts.finished) return false;
    const int type = parts.input == AV_PIX_FMT_GRAY8 ? CV_8UC1 : CV_8UC3;
    if (frame.cols != parts.encoder->width || frame.rows != parts.encoder->height || frame.type() != type)
        return false;  // refused, as the caller's mistake: the file goes on
    if (av_frame_make_writable(parts.picture.get()) < 0) {
        parts.failed = true;
        return false;
    }
    const uint8_t* const rows[] = {frame.data};
    const int steps[] = {static_cast<int>(frame.step)};
    sws_scale(parts.scaler.get(), rows, steps, 0, frame.rows, parts.picture->data, parts.picture->linesize);
    parts.picture->pts = parts.nextFrame++;
    parts.picture->quality = parts.encoder->global_quality;
    parts.failed = !parts.Encode(parts.picture.get());
    return !parts.failed;
}

bool VideoFile::Finish() {
    Parts& parts = *parts_;
    if (parts.finished) return true;
    const bool complete = !parts.failed && parts.Encode(nullptr) && av_write_trailer(parts.container.get()) >= 0 &&
                          parts.Flushed();
    const bool closed = parts.Close();
    parts.finished = complete && closed && (!parts.replacement || parts.replacement->Commit());
    parts.failed = !parts.finished;
    return parts.finished;
}

}  // namespace vislib

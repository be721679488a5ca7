#include "Services/Audio/ClipDecoder.hpp"

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kClipRate = 48000;
constexpr int kClipChannels = 2;
constexpr int kClipBytesPerFrame = kClipChannels * 2;

struct ClipFormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct ClipCodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ClipPacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ClipFrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ClipResamplerDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct ClipDictionaryDeleter {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

std::string clipFfmpegText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// What the resampler may say it will write beyond what it writes (its own delay), so that a clip
// ending right at the cap is not refused for the resampler's estimate.
constexpr qint64 kClipRoomSlackBytes = 4096 * kClipBytesPerFrame;

[[noreturn]] void failDecoding(const std::string& what) {
    throw ClipDecodingError("The audio clip cannot be played: " + what);
}

[[noreturn]] void failTooLong() { failDecoding("it is longer than a clip may be"); }

void refuseUnusualRate(int rate) {
    if (rate > ClipDecoder::kMaxSampleRate) failDecoding("its sample rate is higher than sound files use");
}

// Converts decoded frames to the playback format and appends them to a buffer, within the cap
// on all it makes.
class ClipConverter {
public:
    ClipConverter(const AVCodecContext& codec, qint64 maxBytes) : maxBytes_(maxBytes) {
        AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in{};
        if (codec.ch_layout.nb_channels > 0 && av_channel_layout_check(&codec.ch_layout))
            av_channel_layout_copy(&in, &codec.ch_layout);
        else av_channel_layout_default(&in, 1);
        SwrContext* context = nullptr;
        const int status = swr_alloc_set_opts2(&context, &out, AV_SAMPLE_FMT_S16, kClipRate, &in, codec.sample_fmt,
                                               codec.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        resampler_.reset(context);
        if (status < 0 || !context || swr_init(context) < 0) failDecoding("its sample format is not supported");
    }

    // frame null: flushes what the resampler holds.
    void add(const AVFrame* frame, QByteArray& pcm) {
        const int inSamples = frame ? frame->nb_samples : 0;
        const int room = swr_get_out_samples(resampler_.get(), inSamples);
        if (room < 0) failDecoding("its samples cannot be converted");
        if (room == 0) return;
        // Judged before anything is allocated: at the playback rate one packet of a clip whose
        // header states a tiny sample rate would be hundreds of megabytes.
        if (made_ + qint64(room) * kClipBytesPerFrame > maxBytes_ + kClipRoomSlackBytes) failTooLong();
        const qint64 before = pcm.size();
        pcm.resize(before + qint64(room) * kClipBytesPerFrame);
        auto* out = reinterpret_cast<uint8_t*>(pcm.data() + before);
        const int written = swr_convert(resampler_.get(), &out, room,
                                        frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
        if (written < 0) failDecoding("its samples cannot be converted");
        pcm.resize(before + qint64(written) * kClipBytesPerFrame);
        made_ += qint64(written) * kClipBytesPerFrame;
        if (made_ > maxBytes_) failTooLong();
    }

private:
    std::unique_ptr<SwrContext, ClipResamplerDeleter> resampler_;
    qint64 maxBytes_;
    qint64 made_ = 0;  // bytes converted so far
};

}  // namespace

struct ClipStream::State {
    std::unique_ptr<AVFormatContext, ClipFormatDeleter> format;
    std::unique_ptr<AVCodecContext, ClipCodecDeleter> decoder;
    std::unique_ptr<ClipConverter> converter;
    std::unique_ptr<AVPacket, ClipPacketDeleter> packet;
    std::unique_ptr<AVFrame, ClipFrameDeleter> frame;
    ClipDecoder::Cancelled cancelled;
    int streamIndex = -1;
    double duration = 0;
    // Converted samples not read yet, from offset on.
    QByteArray pending;
    qint64 offset = 0;
    bool inputEnded = false;  // the file is read and the decoder flushed
    bool finished = false;    // and the resampler too

    bool isCancelled() const { return cancelled && cancelled(); }
    void stopIfCancelled() const {
        if (isCancelled()) throw ClipReadingCancelled();
    }

    void drain() {
        int status = 0;
        while ((status = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
            converter->add(frame.get(), pending);
            av_frame_unref(frame.get());
        }
        if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) failDecoding(clipFfmpegText(status));
    }

    // Decodes until at least wanted bytes are pending or the clip has ended.
    void fill(qint64 wanted) {
        if (offset > 0 && offset >= pending.size() / 2) {
            pending.remove(0, offset);
            offset = 0;
        }
        while (!finished && pending.size() - offset < wanted) {
            stopIfCancelled();
            if (inputEnded) {
                converter->add(nullptr, pending);
                finished = true;
                break;
            }
            const int status = av_read_frame(format.get(), packet.get());
            if (status < 0) {
                stopIfCancelled();
                if (status != AVERROR_EOF) failDecoding(clipFfmpegText(status));
                avcodec_send_packet(decoder.get(), nullptr);
                drain();
                inputEnded = true;
                continue;
            }
            if (packet->stream_index == streamIndex) {
                const int sent = avcodec_send_packet(decoder.get(), packet.get());
                av_packet_unref(packet.get());
                // A damaged packet is skipped, as players do; the rest of the clip still plays.
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
                    failDecoding(clipFfmpegText(sent));
                drain();
            } else {
                av_packet_unref(packet.get());
            }
        }
    }
};

ClipStream::ClipStream(const QString& path, qint64 maxBytes, ClipDecoder::Cancelled cancelled)
    : d_(std::make_unique<State>()) {
    d_->cancelled = std::move(cancelled);
    d_->stopIfCancelled();
    AVDictionary* rawOptions = nullptr;
    av_dict_set(&rawOptions, "protocol_whitelist", "file", 0);
    av_dict_set(&rawOptions, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2,mp3,ogg,wav,flac,matroska,webm,aac", 0);
    std::unique_ptr<AVDictionary, ClipDictionaryDeleter> options(rawOptions);

    AVFormatContext* rawFormat = avformat_alloc_context();
    if (!rawFormat) failDecoding("out of memory");
    // The demuxer asks this while it opens and reads, so a reading nobody wants ends within one
    // of its steps. A context that fails to open is freed by avformat_open_input.
    rawFormat->interrupt_callback = {+[](void* state) { return int(static_cast<const State*>(state)->isCancelled()); },
                                     d_.get()};
    const QByteArray file = path.toUtf8();
    AVDictionary* openOptions = options.release();
    int status = avformat_open_input(&rawFormat, file.constData(), nullptr, &openOptions);
    options.reset(openOptions);
    if (status < 0) {
        // An opening the callback ended is a cancellation, not a file that is no audio.
        d_->stopIfCancelled();
        failDecoding(clipFfmpegText(status));
    }
    d_->format.reset(rawFormat);
    // Judged on what the header states, before anything reads or decodes at that rate.
    for (unsigned i = 0; i < d_->format->nb_streams; ++i) {
        const AVCodecParameters* parameters = d_->format->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) refuseUnusualRate(parameters->sample_rate);
    }
    status = avformat_find_stream_info(d_->format.get(), nullptr);
    d_->stopIfCancelled();
    if (status < 0) failDecoding(clipFfmpegText(status));

    const AVCodec* codec = nullptr;
    d_->streamIndex = av_find_best_stream(d_->format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d_->streamIndex < 0 || !codec) failDecoding("it holds no audio");
    const AVStream* stream = d_->format->streams[d_->streamIndex];

    d_->decoder.reset(avcodec_alloc_context3(codec));
    if (!d_->decoder || avcodec_parameters_to_context(d_->decoder.get(), stream->codecpar) < 0)
        failDecoding("no decoder");
    d_->decoder->pkt_timebase = stream->time_base;
    if ((status = avcodec_open2(d_->decoder.get(), codec, nullptr)) < 0) failDecoding(clipFfmpegText(status));
    if (d_->decoder->sample_rate <= 0) failDecoding("it has no sample rate");
    // Again as the decoder reads it: a container may state its rate only once it has been read.
    refuseUnusualRate(d_->decoder->sample_rate);

    d_->converter = std::make_unique<ClipConverter>(*d_->decoder, maxBytes);
    d_->packet.reset(av_packet_alloc());
    d_->frame.reset(av_frame_alloc());
    if (!d_->packet || !d_->frame) failDecoding("out of memory");

    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        d_->duration = double(stream->duration) * av_q2d(stream->time_base);
    else if (d_->format->duration != AV_NOPTS_VALUE && d_->format->duration > 0)
        d_->duration = double(d_->format->duration) / AV_TIME_BASE;
}

ClipStream::~ClipStream() = default;

double ClipStream::announcedDuration() const { return d_->duration; }

bool ClipStream::atEnd() const { return d_->finished && d_->offset >= d_->pending.size(); }

qint64 ClipStream::read(char* data, qint64 maxSize) {
    if (maxSize <= 0) return 0;
    // Whole frames only, so a reader never sees half a sample.
    maxSize -= maxSize % kClipBytesPerFrame;
    if (maxSize == 0) return 0;
    d_->fill(maxSize);
    const qint64 count = std::min<qint64>(maxSize, d_->pending.size() - d_->offset);
    std::copy_n(d_->pending.constData() + d_->offset, count, data);
    d_->offset += count;
    return count;
}

QAudioFormat ClipDecoder::playbackFormat() {
    QAudioFormat format;
    format.setSampleRate(kClipRate);
    format.setChannelCount(kClipChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

DecodedClip ClipDecoder::decode(const QString& path, qint64 maxBytes) {
    ClipStream stream(path, maxBytes);
    DecodedClip clip;
    clip.format = playbackFormat();
    constexpr qint64 kPiece = 64 * 1024;
    while (!stream.atEnd()) {
        const qint64 before = clip.pcm.size();
        clip.pcm.resize(before + kPiece);
        const qint64 got = stream.read(clip.pcm.data() + before, kPiece);
        clip.pcm.resize(before + got);
        if (got == 0) break;
    }
    if (clip.pcm.isEmpty()) failDecoding("it holds no samples");
    clip.duration = double(clip.pcm.size() / kClipBytesPerFrame) / kClipRate;
    return clip;
}

double ClipDecoder::probe(const QString& path, const Cancelled& cancelled) {
    ClipStream stream(path, kMaxPcmBytes, cancelled);
    // A body that opens as audio but whose first samples do not decode is no clip either.
    char first[kClipBytesPerFrame * 256];
    if (stream.read(first, sizeof first) == 0) failDecoding("it holds no samples");
    if (stream.announcedDuration() > 0) {
        // Playing it would stop at the cap: refused whole instead of cut short.
        if (stream.announcedDuration() * kClipRate * kClipBytesPerFrame > double(kMaxPcmBytes)) failTooLong();
        return stream.announcedDuration();
    }
    // No length in the container: count the samples, holding none of them.
    qint64 bytes = 0;
    qint64 got = 0;
    std::vector<char> piece(64 * 1024);
    ClipStream whole(path, kMaxPcmBytes, cancelled);
    while ((got = whole.read(piece.data(), qint64(piece.size()))) > 0) bytes += got;
    return double(bytes / kClipBytesPerFrame) / kClipRate;
}

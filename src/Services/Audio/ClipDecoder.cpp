#include "Services/Audio/ClipDecoder.hpp"

#include <memory>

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

[[noreturn]] void failDecoding(const std::string& what) {
    throw ClipDecodingError("The audio clip cannot be played: " + what);
}

// Converts decoded frames to the playback format and appends them, within the cap.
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
    void add(const AVFrame* frame) {
        const int inSamples = frame ? frame->nb_samples : 0;
        const int room = swr_get_out_samples(resampler_.get(), inSamples);
        if (room < 0) failDecoding("its samples cannot be converted");
        if (room == 0) return;
        const qint64 before = pcm_.size();
        if (before + qint64(room) * kClipBytesPerFrame > maxBytes_ + kClipBytesPerFrame * 4096)
            failDecoding("it is longer than a clip may be");
        pcm_.resize(before + qint64(room) * kClipBytesPerFrame);
        auto* out = reinterpret_cast<uint8_t*>(pcm_.data() + before);
        const int written = swr_convert(resampler_.get(), &out, room,
                                        frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
        if (written < 0) failDecoding("its samples cannot be converted");
        pcm_.resize(before + qint64(written) * kClipBytesPerFrame);
        if (pcm_.size() > maxBytes_) failDecoding("it is longer than a clip may be");
    }

    QByteArray take() { return std::move(pcm_); }

private:
    std::unique_ptr<SwrContext, ClipResamplerDeleter> resampler_;
    QByteArray pcm_;
    qint64 maxBytes_;
};

}  // namespace

QAudioFormat ClipDecoder::playbackFormat() {
    QAudioFormat format;
    format.setSampleRate(kClipRate);
    format.setChannelCount(kClipChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

DecodedClip ClipDecoder::decode(const QString& path, qint64 maxBytes) {
    AVDictionary* rawOptions = nullptr;
    av_dict_set(&rawOptions, "protocol_whitelist", "file", 0);
    av_dict_set(&rawOptions, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2,mp3,ogg,wav,flac,matroska,webm,aac", 0);
    std::unique_ptr<AVDictionary, ClipDictionaryDeleter> options(rawOptions);

    AVFormatContext* rawFormat = nullptr;
    const QByteArray file = path.toUtf8();
    AVDictionary* openOptions = options.release();
    int status = avformat_open_input(&rawFormat, file.constData(), nullptr, &openOptions);
    options.reset(openOptions);
    if (status < 0) failDecoding(clipFfmpegText(status));
    std::unique_ptr<AVFormatContext, ClipFormatDeleter> format(rawFormat);
    if ((status = avformat_find_stream_info(format.get(), nullptr)) < 0) failDecoding(clipFfmpegText(status));

    const AVCodec* codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec) failDecoding("it holds no audio");
    const AVStream* stream = format->streams[streamIndex];

    std::unique_ptr<AVCodecContext, ClipCodecDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) failDecoding("no decoder");
    decoder->pkt_timebase = stream->time_base;
    if ((status = avcodec_open2(decoder.get(), codec, nullptr)) < 0) failDecoding(clipFfmpegText(status));
    if (decoder->sample_rate <= 0) failDecoding("it has no sample rate");

    ClipConverter converter(*decoder, maxBytes);
    std::unique_ptr<AVPacket, ClipPacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, ClipFrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame) failDecoding("out of memory");

    auto drain = [&] {
        while ((status = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
            converter.add(frame.get());
            av_frame_unref(frame.get());
        }
        if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) failDecoding(clipFfmpegText(status));
    };
    while ((status = av_read_frame(format.get(), packet.get())) >= 0) {
        if (packet->stream_index == streamIndex) {
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
            // A damaged packet is skipped, as players do; the rest of the clip still plays.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) failDecoding(clipFfmpegText(sent));
            drain();
        } else {
            av_packet_unref(packet.get());
        }
    }
    if (status != AVERROR_EOF) failDecoding(clipFfmpegText(status));
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    converter.add(nullptr);

    DecodedClip clip;
    clip.format = playbackFormat();
    clip.pcm = converter.take();
    if (clip.pcm.isEmpty()) failDecoding("it holds no samples");
    clip.duration = double(clip.pcm.size() / kClipBytesPerFrame) / kClipRate;
    return clip;
}

/*
 * Opens a video address with FFmpeg, decodes until the first picture of its best video stream
 * comes out, and returns it as a QImage. The steps depend on each other: the address is checked
 * before any network use, the container is opened before a stream is chosen, and the codec is set
 * up from that stream before packets are fed to it. The decoded frame is then converted to RGBA,
 * turned upright and finally shrunk. A step that fails ends the call with nullopt, and the
 * unique_ptr deleters release what was acquired up to then.
 */
#include "Services/ImageService/VideoFrames.hpp"

#include <cmath>
#include <memory>
#include <mutex>

#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include "Config/Network.hpp"

namespace {

// FFmpeg's release functions take a pointer to the pointer so they can null it. Here that is the
// deleter's own parameter, which is enough because unique_ptr gives up its copy anyway. The other
// deleters work the same way.
struct FormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct DictionaryDeleter {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

// How far a frame must be turned clockwise to stand upright, in degrees (0, 90, 180 or 270).
int clockwiseRotation(const AVStream* stream) {
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return 0;
    const double counterclockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterclockwise)) return 0;
    // FFmpeg reports the angle counterclockwise, hence the minus sign, and rounding snaps it to a
    // quarter turn. A reported -90 becomes 90, while a reported 90 becomes -90 at this point.
    const int degrees = static_cast<int>(std::lround(-counterclockwise / 90.0)) * 90;
    // The remainder keeps the sign in C++, so 360 is added and the remainder taken again: -90
    // gives 270, and 180 stays 180.
    return ((degrees % 360) + 360) % 360;
}

// Converts the pixel format only; width and height stay the same. An empty image stands for
// failure, which firstFrame turns into nullopt.
QImage toImage(const AVFrame* frame) {
    if (frame->width <= 0 || frame->height <= 0) return {};
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr),
        sws_freeContext);
    if (!scaler) return {};
    QImage image(frame->width, frame->height, QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    // RGBA is a packed format, so only the first plane is used. The stride comes from the QImage,
    // so rows land where Qt expects them.
    uint8_t* destination[4] = {image.bits(), nullptr, nullptr, nullptr};
    int destinationStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, destination, destinationStride);
    return image;
}

}  // namespace

namespace VideoFrames {

std::optional<QImage> firstFrame(const QUrl& url, QSize maxSize) {
    if (!Network::isSafeServiceUrl(url)) return std::nullopt;
    // The log level is global to the process, so it is set once, even when several workers arrive
    // together.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    // FFmpeg reads the address itself: only the transport of its scheme, certificates checked,
    // and a stalled read gives up instead of holding the worker.
    AVDictionary* rawOptions = nullptr;
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    av_dict_set(&rawOptions, "protocol_whitelist", https ? "https,tls,tcp" : "http,tcp", 0);
    av_dict_set(&rawOptions, "tls_verify", "1", 0);
    // FFmpeg counts this time-out in microseconds: 15000000 is 15 seconds.
    av_dict_set(&rawOptions, "rw_timeout", "15000000", 0);
    std::unique_ptr<AVDictionary, DictionaryDeleter> options(rawOptions);

    AVFormatContext* rawFormat = nullptr;
    // avformat_open_input swaps the dictionary for one holding the options it did not use, so
    // ownership must leave the unique_ptr first. What comes back is freed before the result is
    // tested, which covers the failure path too.
    AVDictionary* openOptions = options.release();
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    const int opened = avformat_open_input(&rawFormat, address.constData(), nullptr, &openOptions);
    av_dict_free(&openOptions);
    if (opened < 0) return std::nullopt;
    // Wrapped only after success: a failed open has already freed the context and left the pointer
    // null.
    std::unique_ptr<AVFormatContext, FormatDeleter> format(rawFormat);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return std::nullopt;

    const AVCodec* decoder = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) return std::nullopt;
    const AVStream* stream = format->streams[streamIndex];

    std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(decoder));
    // Copies the stream's parameters, such as its dimensions and extra data, into the decoder
    // context; this has to happen before avcodec_open2.
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) return std::nullopt;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return std::nullopt;

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame) return std::nullopt;

    // A bounded read: a stream that never yields a picture is given up on.
    bool decoded = false;
    // The limit counts packets of every stream, so audio packets use it up as well.
    for (int reads = 0; reads < 4096 && !decoded; ++reads) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            // A null packet tells the decoder that input has ended. A very short clip may give up
            // its only picture here, because decoders can hold frames back for reordering.
            avcodec_send_packet(codec.get(), nullptr);  // drain what the decoder holds
            decoded = avcodec_receive_frame(codec.get(), frame.get()) == 0;
            break;
        }
        // A decoder that needs more input makes the receive call return an error code, so decoded
        // stays false and the loop feeds it the next packet.
        if (packet->stream_index == streamIndex && avcodec_send_packet(codec.get(), packet.get()) >= 0)
            decoded = avcodec_receive_frame(codec.get(), frame.get()) == 0;
        // Each read puts a new reference into the same packet, so the old one must be dropped
        // first, including for packets of other streams.
        av_packet_unref(packet.get());
    }
    if (!decoded) return std::nullopt;

    QImage image = toImage(frame.get());
    if (image.isNull()) return std::nullopt;
    // Turned before scaling, since a quarter turn swaps width and height. A 1440x1080 frame turned
    // by 90 becomes 1080x1440 and then fits a 600x600 box as 450x600.
    if (const int rotation = clockwiseRotation(stream)) image = image.transformed(QTransform().rotate(rotation));
    // Only an image larger than the box is scaled; a smaller one keeps its size.
    if (image.width() > maxSize.width() || image.height() > maxSize.height())
        image = image.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace VideoFrames
